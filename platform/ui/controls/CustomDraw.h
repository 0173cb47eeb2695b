#pragma once
// Custom draw: the stages a common control walks through when it paints and
// asks its parent about (NM_CUSTOMDRAW), with the answers that steer it.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Stages (dwDrawStage).
inline constexpr uint32_t CDDS_PREPAINT = 0x00000001;
inline constexpr uint32_t CDDS_POSTPAINT = 0x00000002;
inline constexpr uint32_t CDDS_PREERASE = 0x00000003;
inline constexpr uint32_t CDDS_POSTERASE = 0x00000004;
inline constexpr uint32_t CDDS_ITEM = 0x00010000;
inline constexpr uint32_t CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr uint32_t CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr uint32_t CDDS_SUBITEM = 0x00020000;

// Answers.
inline constexpr LResult CDRF_DODEFAULT = 0x00;
inline constexpr LResult CDRF_NEWFONT = 0x02;
inline constexpr LResult CDRF_SKIPDEFAULT = 0x04;
inline constexpr LResult CDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr LResult CDRF_NOTIFYITEMDRAW = 0x20;
inline constexpr LResult CDRF_NOTIFYSUBITEMDRAW = 0x20;
inline constexpr LResult CDRF_NOTIFYPOSTERASE = 0x40;

// Item states (uItemState).
inline constexpr uint32_t CDIS_SELECTED = 0x0001;
inline constexpr uint32_t CDIS_GRAYED = 0x0002;
inline constexpr uint32_t CDIS_DISABLED = 0x0004;
inline constexpr uint32_t CDIS_CHECKED = 0x0008;
inline constexpr uint32_t CDIS_FOCUS = 0x0010;
inline constexpr uint32_t CDIS_DEFAULT = 0x0020;
inline constexpr uint32_t CDIS_HOT = 0x0040;
inline constexpr uint32_t CDIS_MARKED = 0x0080;

// Colours are 0x00BBGGRR; this one means "the control's own".
inline constexpr uint32_t CLR_DEFAULT = 0xFF000000;
inline constexpr uint32_t CLR_NONE = 0xFFFFFFFF;

struct NotifyCustomDraw {
    NotifyHeader header;
    uint32_t drawStage = 0;
    DeviceContextHandle hdc = nullptr;
    Rect rect;
    uintptr_t itemSpec = 0;
    uint32_t itemState = 0;
    LParam itemParam = 0;
};

}  // namespace platform::ui
