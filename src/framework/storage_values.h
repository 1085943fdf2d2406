// Attribute access with defaults on a storage node, in the spellings of the
// definition files: booleans "yes"/"no", colours "$" + 8 hex digits, floats
// rounded to 0.001 with "." as separator. Every function accepts a missing
// node (nullptr) and then answers its default or does nothing.
#pragma once

#include <string>
#include <vector>

#include "framework/hier_storage.h"

namespace kalio {

class IPropertyObject;

std::string ReadString(IHierStorage* node, const std::string& name, const std::string& def);
// With always false the value is written only when it differs from what the
// node holds (read with the value itself as default, so an absent attribute
// stays absent).
void WriteString(IHierStorage* node, const std::string& name, const std::string& value, bool always);

// With default false only "yes" and "-1" are true; with default true only
// "no" and "0" are false. Exact, case-sensitive comparisons.
bool ReadBool(IHierStorage* node, const std::string& name, bool def);
void WriteBool(IHierStorage* node, const std::string& name, bool value, bool always);
// Sets "yes"/"no" on the object when it exists and condition holds.
void SetPropertyBool(IPropertyObject* object, const std::string& name, bool value, bool condition);

// Decimal or "$" hexadecimal (8 hex digits wrap into int32); the default on
// anything else.
int ReadInt(IHierStorage* node, const std::string& name, int def);
void WriteInt(IHierStorage* node, const std::string& name, int value, bool always);
// "$" + exactly 8 upper-case hexadecimal digits.
void WriteHex(IHierStorage* node, const std::string& name, int value, bool always);
std::string FormatHex(int value);

// Every "," read as "."; the default on anything that is not a finite
// decimal number.
double ReadFloat(IHierStorage* node, const std::string& name, double def);
// Rounded to the nearest multiple of 0.001 (halves to even), then written
// with 15 significant digits.
void WriteFloat(IHierStorage* node, const std::string& name, double value, bool always);
std::string FormatStorageFloat(double value);

// list: "/"-separated names ("/copyrect/fillcolor"), empty items dropped.
// The index of the first entry equal to the value; defIndex when the value
// is absent, equal to the default entry or unlisted; a defIndex outside the
// list is returned without reading.
int ReadEnum(IHierStorage* node, const std::string& name, const std::string& list, int defIndex);
// Writes the entry at index always; nothing when the index is out of range.
void WriteEnum(IHierStorage* node, const std::string& name, const std::string& list, int index);
std::vector<std::string> SplitEnumList(const std::string& list);

}  // namespace kalio
