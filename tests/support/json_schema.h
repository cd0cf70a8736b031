// A checker of the JSON Schema words the program's own schemas use: type (one or a list),
// enum, required, properties, additionalProperties (false), items and minimum. A schema that
// uses any other word fails the check, so the checker never passes what it cannot read.
#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace testing_support {

// The places where `value` breaks `schema`, as "path: why"; none when it conforms.
inline void CheckSchema(const nlohmann::json& schema, const nlohmann::json& value, const std::string& at,
                        std::vector<std::string>* broken) {
  static const std::set<std::string> kKnown = {"$schema", "title", "description", "type", "enum", "required",
                                                "properties", "additionalProperties", "items", "minimum"};
  for (const auto& [word, unused] : schema.items())
    if (!kKnown.count(word)) broken->push_back(at + ": the checker does not know the schema word " + word);
  auto typeOf = [](const nlohmann::json& v) -> std::string {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "boolean";
    if (v.is_number_integer()) return "integer";
    if (v.is_number()) return "number";
    if (v.is_string()) return "string";
    if (v.is_array()) return "array";
    return "object";
  };
  if (schema.contains("type")) {
    std::vector<std::string> types;
    if (schema["type"].is_array()) types = schema["type"].get<std::vector<std::string>>();
    else types.push_back(schema["type"].get<std::string>());
    std::string got = typeOf(value);
    bool fits = false;
    for (const std::string& t : types) fits = fits || t == got || (t == "number" && got == "integer");
    if (!fits) {
      broken->push_back(at + ": is " + got + ", not " + schema["type"].dump());
      return;
    }
  }
  if (schema.contains("enum")) {
    bool listed = false;
    for (const auto& e : schema["enum"]) listed = listed || e == value;
    if (!listed) broken->push_back(at + ": " + value.dump() + " is not one of " + schema["enum"].dump());
  }
  if (schema.contains("minimum") && value.is_number() && value.get<double>() < schema["minimum"].get<double>())
    broken->push_back(at + ": " + value.dump() + " is below " + schema["minimum"].dump());
  if (value.is_object()) {
    if (schema.contains("required"))
      for (const auto& name : schema["required"])
        if (!value.contains(name.get<std::string>())) broken->push_back(at + ": lacks " + name.get<std::string>());
    const nlohmann::json properties = schema.value("properties", nlohmann::json::object());
    for (const auto& [name, member] : value.items()) {
      if (properties.contains(name)) CheckSchema(properties[name], member, at + "." + name, broken);
      else if (schema.contains("additionalProperties") && schema["additionalProperties"] == false)
        broken->push_back(at + ": has " + name + ", which the schema does not name");
    }
  }
  if (value.is_array() && schema.contains("items"))
    for (std::size_t i = 0; i < value.size(); ++i)
      CheckSchema(schema["items"], value[i], at + "[" + std::to_string(i) + "]", broken);
}

}  // namespace testing_support
