#pragma once
// The records of the encrypted files: raw little-endian values with no
// framing, so each file type's reader knows the sequence. Every read leaves
// its destination untouched unless the whole record arrived; a failed read
// leaves the reader's stream failed (test it with GetReader().fail()), and
// every read after it delivers nothing.
#include <cstdint>
#include <string>

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"

void ReadBool(Poco::BinaryReader& reader, bool& value);
void ReadInt32(Poco::BinaryReader& reader, int32_t& value);
void ReadInt32(Poco::BinaryReader& reader, uint32_t& value);
void ReadInt32(Poco::BinaryReader& reader, float& value);
void ReadInt64(Poco::BinaryReader& reader, int64_t& value);
void ReadInt64(Poco::BinaryReader& reader, uint64_t& value);
void ReadInt64(Poco::BinaryReader& reader, double& value);
void ReadColor(Poco::BinaryReader& reader, Color& color);

// A string record is an unsigned 32-bit length n and n bytes. The text comes
// back n + 1 characters long: the stored bytes and one NUL, which the file
// formats' readers rely on (String::Trim removes it). A record that does not
// arrive whole, a length beyond the data left included, yields the empty
// text and a failed reader.
void ReadString(Poco::BinaryReader& reader, String& text);
// The same record as the reference tables keep their texts: the stored bytes
// only, without the NUL ReadString appends, so texts joined for display carry
// no NUL inside.
void ReadReferenceText(Poco::BinaryReader& reader, String& text);
void ReadStdString(Poco::BinaryReader& reader, std::string& text);

void WriteBool(Poco::BinaryWriter& writer, bool value);
void WriteInt32(Poco::BinaryWriter& writer, int32_t value);
void WriteInt32(Poco::BinaryWriter& writer, uint32_t value);
void WriteInt32(Poco::BinaryWriter& writer, float value);
void WriteInt64(Poco::BinaryWriter& writer, int64_t value);
void WriteInt64(Poco::BinaryWriter& writer, uint64_t value);
void WriteInt64(Poco::BinaryWriter& writer, double value);
void WriteColor(Poco::BinaryWriter& writer, const Color& color);
// A text longer than a 32-bit length can carry is not written and fails the
// writer.
void WriteString(Poco::BinaryWriter& writer, const String& text);
