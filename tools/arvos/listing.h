// How a listing is written: each row to stdout as it is read, through a buffer of its own, so
// that a listing's memory does not grow with the host. JsonOut writes the same bytes as
// PrintJson of the whole value would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

class Output {
 public:
  Output();
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::string& Buffer() { return buffer_; }
  // Writes the buffer out once it holds enough; false once a write has failed.
  bool Pass();
  // Writes everything still held; false when any write failed. A reader that went away
  // (a closed pipe) ends the listing quietly; any other failure is said on stderr, once.
  bool Finish();
  bool Failed() const { return failed_; }

 private:
  bool WriteOut();

  std::string buffer_;
  bool failed_ = false;
};

// A stored value as ShowBytes shows it, and a name as ShowName does, appended to `out`.
void AppendShown(std::string& out, std::string_view bytes);
void AppendShownName(std::string& out, std::string_view name);

class JsonOut {
 public:
  explicit JsonOut(Output& out) : out_(out) {}

  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  // A member's name: an application's or a key's name (every byte), or a plain ASCII word.
  void Key(std::string_view name);
  // A stored value as UnicodeText gives it; a name as UnicodeName gives it.
  void Text(std::string_view bytes);
  void Name(std::string_view bytes);
  void Number(std::uint64_t value);
  void Bool(bool value);
  void Null();
  // After a whole value at the top: the line break PrintJson ends with.
  void End();

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();
  void Indent(std::size_t depth);
  void Quoted(std::string_view bytes);

  Output& out_;
  std::vector<bool> empty_;  // for each open array or object, whether it has no member yet
  bool afterKey_ = false;
};

}  // namespace tool
