#pragma once
// Messages and styles of the list-view, header and list-box controls, under the Windows names and
// values.

#include "platform/win_types.h"

constexpr DWORD LVS_REPORT = 0x0001;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
// A header style: the user cannot drag its dividers.
constexpr DWORD HDS_NOSIZING = 0x0800;

constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr LRESULT LB_ERR = -1;
