#pragma once
// Handles that name the entries of a table by slot and generation. A handle whose entry is gone
// (used after its release, or released twice), a handle of another table and a value never given
// out all find nothing, so a caller refuses them instead of following them; a freed slot is used
// again under a new generation. Not locked: the owner guards the table.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

template <class Entry>
class HandleTable {
public:
    // Every handle of the table carries the tag's bits (above the slot and generation bits), so
    // tables with different tags never take each other's handles.
    explicit HandleTable(std::uintptr_t tag = 0) : tag_(tag) {}

    // The entry's handle; 0 when every slot is taken.
    std::uintptr_t Add(Entry entry) {
        std::size_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kIndexMask - 1) return 0;
            slots_.emplace_back();
            index = slots_.size() - 1;
        }
        Slot& slot = slots_[index];
        assert(!slot.entry && slot.generation != 0 && slot.generation <= kGenerationMask);
        slot.entry = std::move(entry);
        return tag_ | (static_cast<std::uintptr_t>(slot.generation) << kGenerationShift) |
               (index + 1);
    }

    // The entry of a live handle, else null.
    Entry* Find(std::uintptr_t handle) {
        Slot* slot = SlotOf(handle);
        return slot ? &*slot->entry : nullptr;
    }

    // Takes the entry out; its handle is dead from now on. Nothing for a handle that is not live.
    std::optional<Entry> Remove(std::uintptr_t handle) {
        Slot* slot = SlotOf(handle);
        if (!slot) return std::nullopt;
        std::optional<Entry> taken = std::move(slot->entry);
        slot->entry.reset();
        slot->generation = (slot->generation + 1) & kGenerationMask;
        if (slot->generation == 0) slot->generation = 1;
        free_.push_back(static_cast<std::size_t>(slot - slots_.data()));
        return taken;
    }

    // Calls f(entry) for every live entry, in slot order.
    template <class F>
    void ForEach(F&& f) {
        for (Slot& slot : slots_)
            if (slot.entry) f(*slot.entry);
    }

private:
    static constexpr unsigned kGenerationShift = 24;
    static constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kGenerationShift) - 1;
    static constexpr std::uint32_t kGenerationMask = 0xFFFFFF;

    struct Slot {
        std::uint32_t generation = 1;
        std::optional<Entry> entry;
    };

    Slot* SlotOf(std::uintptr_t handle) {
        if ((handle & ~((std::uintptr_t{kGenerationMask} << kGenerationShift) | kIndexMask)) !=
            tag_)
            return nullptr;
        const std::size_t index = handle & kIndexMask;
        const auto generation = static_cast<std::uint32_t>((handle >> kGenerationShift) &
                                                           kGenerationMask);
        if (index == 0 || index > slots_.size()) return nullptr;
        Slot& slot = slots_[index - 1];
        if (slot.generation != generation || !slot.entry) return nullptr;
        return &slot;
    }

    std::uintptr_t tag_;
    std::vector<Slot> slots_;
    std::vector<std::size_t> free_;
};
