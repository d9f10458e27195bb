/*
 * Lowers a dialog template's font size until the window fits its monitor's work area. FitTemplate
 * edits the template and asks `measure` about each size; MeasureDialog gets such an answer by
 * creating a hidden dialog and reading its pixels.
 */
#include "screen_fit.h"

#include <optional>

#include "template_edit.h"

namespace tessik::win {
namespace {

bool Fits(const DialogRoom& room) {
    return room.m_window.cx <= room.m_area.cx && room.m_window.cy <= room.m_area.cy;
}

INT_PTR CALLBACK ProbeProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

}  // namespace

std::vector<BYTE> FitTemplate(std::vector<BYTE> tmpl, const std::function<DialogRoom(const std::vector<BYTE>&)>& measure) {
    const std::optional<WORD> own = TemplateFontPoints(tmpl);
    if (!own) return tmpl;
    // A 9-point template is measured at 9, 8 and 7; 6 is then set below without measuring.
    for (WORD points = *own; points > kLeastFontPoints; --points) {
        SetTemplateFontPoints(tmpl, points);
        if (Fits(measure(tmpl))) return tmpl;
    }
    // A font already under the least size, say 5 points, skips the loop and keeps its size.
    SetTemplateFontPoints(tmpl, *own < kLeastFontPoints ? *own : kLeastFontPoints);
    return tmpl;
}

DialogRoom MeasureDialog(HINSTANCE instance, const std::vector<BYTE>& tmpl, int extraLines) {
    std::vector<BYTE> hidden = tmpl;
    RemoveTemplateStyle(hidden, WS_VISIBLE);
    DialogRoom room;
    HWND probe = CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(hidden.data()), nullptr,
                                            ProbeProc, 0);
    if (!probe) return room;  // nothing to measure: an empty size fits
    RECT window{};
    GetWindowRect(probe, &window);
    // Eight vertical dialog units make one character height, so two extra lines are 16 units,
    // which MapDialogRect turns into pixels of the probe's font.
    RECT extra{0, 0, 0, 8 * extraLines};
    MapDialogRect(probe, &extra);
    room.m_window = {window.right - window.left, window.bottom - window.top + extra.bottom};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(probe, MONITOR_DEFAULTTOPRIMARY), &monitor))
        room.m_area = {monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
    else
        room.m_area = room.m_window;
    DestroyWindow(probe);
    return room;
}

}  // namespace tessik::win
