#pragma once
// What the About box does: its three pages (General, Computer, Copyrights), the product texts, the
// custom link of the settings, the maker's links, the system report and its Copy button, and the
// HTML view of the copyrights page shipped with the program. Works with the program's own dialog
// and with one the skin manager supplies. Main thread.

#include "app/i_zo_query_interface.h"
#include "app_ui/zo_base_logic.h"
#include "platform/contained_window.h"
#include "platform/msg_map.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace aboutbox {

constexpr int kDialogId = 10056;
constexpr int kTabs = 10068;
constexpr int kIcon = 10077;
constexpr int kTitle = 10054;
constexpr int kCustomLink = 10055;
constexpr int kProductInfo = 10059;
constexpr int kCopyright = 10053;
constexpr int kWebSite = 10078;
constexpr int kLegalNotice = 10079;
constexpr int kHtmlHost = 10061;
constexpr int kReport = 10060;
constexpr int kCopy = 10058;
constexpr int kPageGeneral = 10062;
constexpr int kPageComputer = 10063;
constexpr int kPageCopyrights = 10064;
constexpr int kFirstSocialLink = 10080;
constexpr int kSocialLinkCount = 5;

// The maker's web site, and its pages behind the social links 10080..10084 in their order.
constexpr wchar_t kMakerSite[] = L"https://www.quorrin.example/";
extern const std::array<const wchar_t*, kSocialLinkCount> kSocialLinks;

enum class Navigation { Allow, Refuse, OpenOutside };
// Where a link of the copyrights pane goes: the page itself (also with an anchor) and
// "about:blank" stay in the pane, a "res:" URL goes nowhere, a web or mail address and a local
// file open with the desktop, anything else goes nowhere.
Navigation DecideNavigation(const std::wstring& url, const std::wstring& pagePath);

}  // namespace aboutbox

class ShowAboutLogic final : public ZoBaseLogic, public CMessageMap {
public:
    // page: the copyrights page, relative to the program's folder or absolute.
    ShowAboutLogic(IZoQueryInterface* registry, const std::wstring& page);
    ~ShowAboutLogic() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

    const std::wstring& PagePath() const { return pagePath_; }
    // How addresses are opened: with the desktop's handler unless replaced.
    std::function<void(const std::wstring&)> openUrl;
    int CurrentPage() const { return page_; }

private:
    void Attach();
    void ShowPage(int page);
    void LoadCopyrights();
    bool CustomLink(std::wstring* name, std::wstring* link) const;
    void Open(const std::wstring& url);
    std::wstring Text(UINT id, const wchar_t* english) const;

    IZoQueryInterface* registry_;
    std::wstring pagePath_;
    int page_ = aboutbox::kPageGeneral;
    bool embedded_ = false;
    std::array<std::unique_ptr<CContainedWindow>, aboutbox::kSocialLinkCount> socialLinks_;
};

// Shows the About box modally over parent (the dispatch window when null) and returns when it is
// closed.
void ShowAboutBox(const std::wstring& page, HWND parent);
