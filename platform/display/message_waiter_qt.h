#pragma once
// The waiter of threads that run Qt's event dispatcher (the user-interface thread).

#include "platform/message_waiter.h"

std::unique_ptr<IMessageWaiter> MakeQtMessageWaiter();
