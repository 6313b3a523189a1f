#pragma once
// What the filter libraries tell the user: lines of the program's log, reached through the route
// the graph hands each library when it loads it (platform/graph/filter_log_route.h), naming the
// component and the file they are about. Without a route they go to FFmpeg's log.

#include <string>

#include "platform/graph/c_class_factory.h"
#include "platform/graph/filter_log_route.h"
#include "platform/graph/graph_interfaces.h"

// The components of the libraries, as the log names them.
inline constexpr char kLavSplitter[] = "splitter";
inline constexpr char kLavDecoder[] = "decoder";

// Writes "subject: text" (text alone with no subject) as an error of the component. Any thread.
void LavLogError(const char* component, const std::string& subject, const std::string& text);

// The route from the program, or null; FFmpeg's messages of the library go to the program's
// handler from then on. Each library exports it through REELSMITH_EXPORT_LOG_ROUTE().
void LavSetLogRoute(const FilterLogRoute* route);
#define REELSMITH_EXPORT_LOG_ROUTE()                                                  \
    extern "C" REELSMITH_EXPORT void SetFilterLogRoute(const FilterLogRoute* route) { \
        LavSetLogRoute(route);                                                        \
    }

// Names FFmpeg's messages about a context as the component's about a file (see
// FilterLogRoute::name) until Forget or the end of this object, which come after the context is
// freed.
class LavLogName {
public:
    LavLogName() = default;
    ~LavLogName() { Forget(); }
    LavLogName(const LavLogName&) = delete;
    LavLogName& operator=(const LavLogName&) = delete;

    void Name(const void* tag, const char* component, const std::string& file);
    void Forget();

private:
    const FilterLogRoute* route_ = nullptr;
    const void* tag_ = nullptr;
};

// The file that the data of an output pin comes from, in UTF-8: the file of the first source
// filter upstream of it (pin included), or "" when there is none.
std::string SourceFileOf(IPin* output);

// A pin's name in UTF-8 ("Audio 2 (eng)"), or "" when it has none.
std::string PinNameOf(IPin* pin);
