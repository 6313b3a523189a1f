#pragma once
// Parsing protocol-buffer messages from bytes that come from outside (settings, files).

#include <google/protobuf/message_lite.h>

#include <cstddef>
#include <string>

// The largest message the program accepts.
inline constexpr std::size_t kMaxMessageBytes = 64u << 20;

// Clears the message and parses the whole of the bytes into it. False for bytes that are not one
// valid message or that exceed kMaxMessageBytes; the message is then cleared. Any thread.
bool ParseMessageBytes(const std::string& bytes, google::protobuf::MessageLite* message);
