// Whether any trace of the product is present for the current user, and the scan of the
// shell's template list that uninstalling also uses to remove the product's templates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary/shell.h"

// True when the product's profile applications, one of its main object ids, one of its
// registered classes or a template of its classes is found. Reads afresh; changes nothing.
bool IsInstalled();

// True when a class registered with the shell has the name of an entry of `classList`
// (closed by a null), compared byte for byte.
bool AnyClassRegistered(const char* const* classList);

// The number of template keys whose class token equals an entry of `classList`. In delete
// mode each counted template object is destroyed and its key deleted.
std::uint32_t PurgeTemplates(bool deleteMode, const char* const* classList);

// The template key's work copy, with its closing NUL: names shorter than this are split whole.
inline constexpr std::size_t kTemplateKeyWorkSize = 512;

// Splits a template key name into its class token and its handle (the second token read as a
// decimal handle; 0 when there is none). False when the name has no token at all. A token cut
// off by the work copy's size counts as missing characters: the class token is then given as
// an empty text, the handle as 0.
bool ReadTemplateKey(const char* keyName, char* classToken, std::size_t classTokenSize, ObjectHandle* handle);

// Whether the class token of a template key, as ReadTemplateKey reads it, equals an entry of
// `classList` (closed by a null), compared byte for byte.
bool TemplateKeyClassListed(const char* keyName, const char* const* classList);

// Reads a place key name as a hexadecimal handle (blanks, an optional sign and "0x", hex
// digits); false when it does not begin with a hexadecimal number that fits 32 bits.
bool ReadHexHandle(const char* keyName, ObjectHandle* handle);

// Reads a decimal handle: blanks skipped, an optional sign, digits up to the first other
// character; 0 for no digits or a number that does not fit in 32 bits.
ObjectHandle ReadDecimalHandle(const char* text);

// Reads the key-name list of a profile application and calls visit(name, context) for each
// name. False when the application has no list; a list that cannot be read visits nothing.
bool VisitKeyNames(const char* app, void (*visit)(const char* name, void* context), void* context);

// Walks a key-name list of `length` bytes, calling visit(name, context) for each name up to
// the closing empty name; a name not closed within the bytes is not visited.
void WalkKeyNames(const char* list, std::uint32_t length, void (*visit)(const char* name, void* context), void* context);
