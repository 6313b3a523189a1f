/*
 * Supplies the text of two computed track list columns and the column set that uses them. The kind
 * given at construction decides both the title and the cell text; an unknown kind leaves both
 * empty.
 */
#include "ui/encoding/source_column.h"

#include "app/language_text.h"
#include "app/text_convert.h"
#include "playlist/meta_type.h"
#include "playlist/playlist_item.h"

void SourceColumn::GetTitle(std::wstring& title) {
    if (kind_ == Number) title = L"#";
    else if (kind_ == Resolution) title = title_;
    else title.clear();
}

void SourceColumn::GetText(std::wstring& text, const std::shared_ptr<PlaylistItem>& item) {
    text.clear();
    if (!item) return;
    if (kind_ == Number) {
        // Widths and heights are joined below as "1920x1080", and only when both are present, so a
        // half-known size stays blank.
        text = Utf8ToWide(item->GetTech("pl_index_in_playlist", ""));
    } else if (kind_ == Resolution && item->HasTech("v_width") && item->HasTech("v_height")) {
        text = Utf8ToWide(item->GetTech("v_width", "") + "x" + item->GetTech("v_height", ""));
    }
}

std::vector<IZoPlaylistView::ColumnInfo> SourceColumn::TrackListColumns(
    IZoMultiLanguage& language) {
    // Columns with a callback give 0 as the meta type, while the others name a meta type and have
    // no callback.
    return {{45, false, 0, std::make_shared<SourceColumn>(Number)},
            {400, true, static_cast<int>(MetaType::Filename), nullptr},
            {70, false, 0,
             std::make_shared<SourceColumn>(Resolution,
                                            LoadText(language, kResolutionTextId, L"Resolution"))},
            {60, true, static_cast<int>(MetaType::LengthHhmmss), nullptr},
            {70, true, static_cast<int>(MetaType::FileSizeNatural), nullptr}};
}
