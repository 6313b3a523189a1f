#pragma once

#include "app/i_zo_query_interface.h"
#include "playlist/i_zo_encoding_out_files.h"

#include <string>

// The output-naming component: the pattern lives in "EncodingOutFiles\Pattern".
class EncodingOutFiles final : public IZoEncodingOutFiles {
public:
    explicit EncodingOutFiles(IZoQueryInterface* registry);

    void GetTagGroups(std::map<int, TagGroup>& groups) override;
    bool MakeOutputName(const std::shared_ptr<PlaylistItem>& item, std::wstring& name) override;
    void GetPresetPatterns(std::vector<std::wstring>& patterns) override;
    void SetPattern(const std::wstring& pattern) override;
    std::wstring GetPattern() override;
    boost::signals2::connection ConnectPatternChanged(
        const PatternChangedSignal::slot_type& slot) override;

private:
    IZoQueryInterface* registry_;
    PatternChangedSignal patternChanged_;
    std::wstring pattern_;
};

// text without control characters (31 and below) and without those of <>:"/\|?* that allowed
// does not list.
std::wstring RemoveForbiddenFileNameChars(const std::wstring& text, const std::wstring& allowed);
