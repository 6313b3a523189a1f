#include "protobuf/message_bytes.h"

bool ParseMessageBytes(const std::string& bytes, google::protobuf::MessageLite* message) {
    if (!message) return false;
    message->Clear();
    // The runtime no longer caps the total size by default; stored bytes may be anything.
    if (bytes.size() > kMaxMessageBytes || !message->ParseFromString(bytes)) {
        message->Clear();
        return false;
    }
    return true;
}
