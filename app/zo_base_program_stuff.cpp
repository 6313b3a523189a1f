/*
 * Keeps program-wide state (main window, main dialog, restart wish, exit code) and lets one
 * instance receive the command lines of later ones. The instance that holds the named mutex runs a
 * listener thread, which brings the main window forward on request and signals an answer. A later
 * instance finds that window by class name, signals the request, waits for the answer and sends
 * its command line with WM_COPYDATA. The subclassed window queues such lines, and a short timer
 * passes them on as one batch. The instance must be taken before SetMainWindow for this process's
 * own command line to be queued as well.
 */
#include "app/zo_base_program_stuff.h"

#include "app/i_zo_event_proxy.h"
#include "app/i_zo_program_info.h"
#include "app/start_program.h"
#include "platform/contained_window.h"
#include "platform/module_file.h"
#include "platform/utf16_bytes.h"
#include "platform/win_error.h"
#include "platform/win_process.h"
#include "platform/win_sync.h"
#include "platform/window_sharing.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

constexpr const char kUseKey[] = "ZoBaseProgramStuff";
constexpr DWORD kOwnerWaitMs = 100;
// Ten tries with a pause of 100 ms give the first instance about a second to create its window.
constexpr int kFindWindowTries = 10;
constexpr DWORD kFindWindowPauseMs = 100;
constexpr DWORD kAnswerWaitMs = 3000;
// Each new line restarts this delay, so lines arriving close together are delivered in one batch.
constexpr UINT kCommandLineDelayMs = 300;

// Every instance must derive the same names from the same base, or they would not find each
// other's objects: "My App" with "mt" gives "My_Appmt".
std::wstring ObjectName(const std::wstring& base, const wchar_t* suffix) {
    std::wstring name = base + suffix;
    for (wchar_t& c : name)
        if (c == L' ') c = L'_';
    return name;
}

// Nulls the handle as well, so closing twice does no harm.
void CloseIfOpen(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

// Holds the state and handles the main window's messages through the subclass. The listener thread
// reads only mainWindow and its own copies of the event handles.
class ZoBaseProgramStuff::impl : public CMessageMap {
public:
    impl(ZoBaseProgramStuff* owner, IZoQueryInterface* registry, const std::wstring& baseName)
        : baseName(baseName), mutexName(ObjectName(baseName, L"mt")),
          requestName(ObjectName(baseName, L"sa")), answerName(ObjectName(baseName, L"ac")),
          registry(registry), owner(owner) {}

    BEGIN_MSG_MAP(ZoBaseProgramStuff::impl)
    MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    bool HandOver();
    void TakeInstance();
    void GiveUpInstance();

    bool restartRequested = false;
    std::atomic<HWND> mainWindow{nullptr};  // also read by the listener thread
    HWND mainDialog = nullptr;
    // 0 until a main window is set, which matches no running thread.
    std::atomic<DWORD> uiThread{0};
    bool exitCodeSet = false;
    int exitCode = 0;
    // Non-null while this process has taken the instance; TakeInstance, GiveUpInstance and
    // SetMainWindow all go by it.
    HANDLE instanceMutex = nullptr;
    CContainedWindow subclass{this, 0};
    // Filled by SetMainWindow and OnCopyData, emptied by OnTimer.
    std::vector<std::wstring> queuedCommandLines;
    std::wstring baseName;
    std::wstring mutexName;
    std::wstring requestName;
    std::wstring answerName;
    HANDLE requestEvent = nullptr;
    HANDLE answerEvent = nullptr;
    // Unnamed and manual-reset: it serves this process alone and stays signalled once set.
    HANDLE quitEvent = nullptr;
    std::thread listener;
    IZoQueryInterface* registry;
    ZoBaseProgramStuff* owner;

private:
    LRESULT OnCopyData(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // WM_COPYDATA with another tag is left to the window's own procedure.
        if (!data || data->dwData != kHandOverTag) {
            handled = FALSE;
            return 0;
        }
        std::wstring line;
        // An odd trailing byte is dropped, so 7 bytes are read as 6, three UTF-16 units. The text
        // is copied because the sender's data is valid only during the message.
        if (data->cbData >= 2 && data->lpData)
            line = Utf16BytesToWide(static_cast<const BYTE*>(data->lpData), data->cbData / 2 * 2);
        queuedCommandLines.push_back(std::move(line));
        // Delivery waits for the timer, so the sending process is released without waiting for the
        // receivers of the line. Setting the same timer id again restarts it.
        SetTimer(subclass.m_hWnd, kCommandLineTimer, kCommandLineDelayMs, nullptr);
        return TRUE;
    }

    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        if (wParam != kCommandLineTimer) {
            handled = FALSE;
            return 0;
        }
        // Timers repeat until killed, and one firing delivers the whole queue.
        KillTimer(subclass.m_hWnd, kCommandLineTimer);
        // The queue is emptied before the batch is sent, so a line that arrives meanwhile starts a
        // new batch.
        std::vector<std::wstring> lines = std::move(queuedCommandLines);
        queuedCommandLines.clear();
        ZoBaseProgramStuff* target = owner;
        // The bound call carries its own copy of the lines and a plain pointer to the owner.
        ComponentAccessor<IZoEventProxy>(registry, kUseKey)
            .Get()
            ->Send(std::bind(&ZoBaseProgramStuff::EmitCommandLine, target, lines));
        return 0;
    }
};

// A later instance: wake the first one, then give it this command line.
bool ZoBaseProgramStuff::impl::HandOver() {
    // False at any step tells CheckSingleInstance to carry on as an instance of its own.
    HWND target = nullptr;
    for (int i = 0; i < kFindWindowTries && !target; ++i) {
        target = FindWindowW(baseName.c_str(), nullptr);
        if (!target) Sleep(kFindWindowPauseMs);
    }
    if (!target) return false;
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(target, &processId)) return false;
    // Windows lets a process take the foreground only with permission, so this must come before
    // the request that makes the listener call SetForegroundWindow.
    AllowSetForegroundWindow(processId);
    // Creating an event under a name that exists opens the existing one, here the event the
    // listener waits on.
    HANDLE request = CreateEventW(nullptr, FALSE, FALSE, requestName.c_str());
    if (!request || !SetEvent(request)) {
        CloseIfOpen(request);
        return false;
    }
    HANDLE answer = CreateEventW(nullptr, FALSE, FALSE, answerName.c_str());
    // An answer given before this wait begins is not lost: the first instance holds the event
    // open, and it stays signalled until a wait consumes it.
    if (!answer || WaitForSingleObject(answer, kAnswerWaitMs) != WAIT_OBJECT_0) {
        CloseIfOpen(request);
        CloseIfOpen(answer);
        return false;
    }
    std::vector<BYTE> bytes = WideToUtf16Bytes(GetCommandLineW());
    COPYDATASTRUCT data;
    data.dwData = kHandOverTag;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.data();
    // SendMessageW returns only after the receiver has handled the message, so the local buffer
    // outlives its use.
    SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    CloseIfOpen(request);
    CloseIfOpen(answer);
    return true;
}

void ZoBaseProgramStuff::impl::TakeInstance() {
    if (instanceMutex) return;
    instanceMutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    // A wait of 0 takes the mutex if it is free and never blocks. Ownership belongs to the calling
    // thread, so that same thread has to give it up.
    if (instanceMutex) WaitForSingleObject(instanceMutex, 0);
    requestEvent = CreateEventW(nullptr, FALSE, FALSE, requestName.c_str());
    answerEvent = CreateEventW(nullptr, FALSE, FALSE, answerName.c_str());
    quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (instanceMutex && requestEvent && answerEvent && quitEvent) {
        // The thread gets copies of the handles and a pointer to the atomic window, so later
        // changes to the members do not race with it.
        HANDLE quit = quitEvent, request = requestEvent, answer = answerEvent;
        std::atomic<HWND>* window = &mainWindow;
        listener = std::thread([quit, request, answer, window] {
            // Quit stands first because the lowest signalled index is reported, so it wins over a
            // request pending at the same time.
            HANDLE handles[] = {quit, request};
            while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
                if (HWND hwnd = window->load()) {
                    SetForegroundWindow(hwnd);
                    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
                }
                // Answered even while there is no main window, so the later instance does not sit
                // out its full wait.
                SetEvent(answer);
            }
        });
        return;
    }
    // Does nothing when the mutex itself could not be made, so the events are closed separately
    // below; after a full cleanup those calls find null handles.
    GiveUpInstance();
    CloseIfOpen(requestEvent);
    CloseIfOpen(answerEvent);
    CloseIfOpen(quitEvent);
}

void ZoBaseProgramStuff::impl::GiveUpInstance() {
    if (!instanceMutex) return;
    // The listener uses the events and the recorded window: it has ended before they go.
    if (listener.joinable()) {
        SetEvent(quitEvent);
        listener.join();
    }
    CloseIfOpen(quitEvent);
    CloseIfOpen(requestEvent);
    CloseIfOpen(answerEvent);
    ReleaseMutex(instanceMutex);
    CloseIfOpen(instanceMutex);
}

ZoBaseProgramStuff::ZoBaseProgramStuff(IZoQueryInterface* registry)
    : ZoBaseProgramStuff(registry, kDispatchClassName) {}

ZoBaseProgramStuff::ZoBaseProgramStuff(IZoQueryInterface* registry, const std::wstring& baseName)
    : impl_(std::make_unique<impl>(this, registry, baseName)) {}

ZoBaseProgramStuff::~ZoBaseProgramStuff() {
    impl_->GiveUpInstance();
    impl_->queuedCommandLines.clear();
    // A timer can be killed only from the thread that owns its window.
    if (HWND hwnd = impl_->subclass.m_hWnd; hwnd && impl_->uiThread == GetCurrentThreadId())
        KillTimer(hwnd, kCommandLineTimer);
    impl_->subclass.UnsubclassWindow();
}

void ZoBaseProgramStuff::SetMainWindow(HWND window) {
    if (window) {
        // Only the first window is subclassed; later calls just change the recorded one.
        if (!impl_->subclass.m_hWnd) impl_->subclass.SubclassWindow(window);
        impl_->uiThread = GetCurrentThreadId();
        if (impl_->instanceMutex) {
            // Later instances are other processes: they must be able to find this window.
            ShareWindowWithOtherProcesses(window);
            // This process's own command line takes the same route as those of later instances, so
            // receivers need one path only.
            impl_->queuedCommandLines.push_back(GetCommandLineW());
            SetTimer(window, kCommandLineTimer, kCommandLineDelayMs, nullptr);
        }
    }
    // Null is stored too, after which the listener answers requests without touching a window.
    impl_->mainWindow = window;
}

HWND ZoBaseProgramStuff::GetMainWindow() { return impl_->mainWindow; }

void ZoBaseProgramStuff::SetMainDialog(HWND dialog) {
    // Setting the same dialog again raises no signal.
    if (dialog == impl_->mainDialog) return;
    impl_->mainDialog = dialog;
    mainDialogChanged_();
}

HWND ZoBaseProgramStuff::GetMainDialog() { return impl_->mainDialog; }

boost::signals2::connection ZoBaseProgramStuff::ConnectMainDialogChanged(
    const MainDialogChangedSignal::slot_type& slot, boost::signals2::connect_position position) {
    return mainDialogChanged_.connect(slot, position);
}

bool ZoBaseProgramStuff::IsUiThread() { return impl_->uiThread == GetCurrentThreadId(); }

void ZoBaseProgramStuff::SetRestartRequested(bool requested) {
    impl_->restartRequested = requested;
}

bool ZoBaseProgramStuff::IsRestartRequested() { return impl_->restartRequested; }

void ZoBaseProgramStuff::RestartIfRequested() {
    if (!impl_->restartRequested) return;
    HINSTANCE module =
        ComponentAccessor<IZoProgramInfo>(impl_->registry, kUseKey).Get()->GetModule();
    // Room for 10240 characters, far beyond the classic MAX_PATH of 260.
    std::vector<wchar_t> buffer(10240);
    if (!GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()))) return;
    // The program's own file, by its absolute path: nothing is looked up elsewhere.
    StartProgram(buffer.data(), {}, {});
}

bool ZoBaseProgramStuff::CheckSingleInstance() {
    // Several instances are allowed unless the setting is present and 0; without a registry the
    // check goes ahead.
    if (impl_->registry &&
        impl_->registry->GetInitParam(kUseKey)->GetInt("MultiInstanceAllowed", 1) != 0)
        return true;
    // Cleared so that an older error cannot be mistaken for the answer of CreateMutexW.
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, impl_->mutexName.c_str());
    bool existed = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    // That the mutex exists is not enough: only one still held after 100 ms means a running first
    // instance. One released or abandoned in that time lets this process go on as the first.
    if (existed && WaitForSingleObject(mutex, kOwnerWaitMs) == WAIT_TIMEOUT && impl_->HandOver()) {
        CloseHandle(mutex);
        return false;
    }
    impl_->TakeInstance();
    // Closed only after TakeInstance has opened its own handle, so the named mutex exists without
    // a gap.
    if (mutex) CloseHandle(mutex);
    return true;
}

void ZoBaseProgramStuff::ReleaseInstance(bool release) {
    if (release) impl_->GiveUpInstance();
    else impl_->TakeInstance();
}

boost::signals2::connection ZoBaseProgramStuff::ConnectCommandLine(
    const CommandLineSignal::slot_type& slot, boost::signals2::connect_position position) {
    return commandLine_.connect(slot, position);
}

void ZoBaseProgramStuff::SetExitCode(int code) {
    impl_->exitCode = code;
    // Kept apart from the code so that an exit code of 0 differs from none set.
    impl_->exitCodeSet = true;
}

bool ZoBaseProgramStuff::GetExitCode(int* code) {
    if (!impl_->exitCodeSet) return false;
    // A null pointer is allowed and just asks whether a code was set.
    if (code) *code = impl_->exitCode;
    return true;
}

// Raises the signal once per batch, with the lines in the order they were queued.
void ZoBaseProgramStuff::EmitCommandLine(const std::vector<std::wstring>& commandLines) {
    commandLine_(commandLines);
}
