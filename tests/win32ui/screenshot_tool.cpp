// Shows the Windows window on a sample tree, presses "COPY" and saves a
// picture of the window mid-run as a 24-bit BMP, frame included (run it in
// Wine's virtual desktop, which draws the frame). Used by scripts/screenshot;
// not a test.
//   tessik_screenshot SOURCE DEST OUTPUT.bmp [ja|en [run|finished|stopped]]
// (the window's language, Japanese unless told; mid-run unless told, or at
// the end of a run that went to its end, or of one stopped by EXIT mid-run)
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialog/dialog_driver.h"
#include "ui_logic/control_ids.h"
#include "win32ui/mirror_dlg.h"
#include "win32ui/window_language.h"

namespace {

using tessik::test::CDialogDriver;

bool SaveWindowPicture(HWND window, const std::wstring& path) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    SelectObject(memory, old);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up rows, as a BMP file keeps them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
    const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied || rows != height) return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    return out.good();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: tessik_screenshot SOURCE DEST OUTPUT.bmp [ja|en [run|finished|stopped]]\n");
        return 2;
    }
    const bool english = argc >= 5 && std::wstring(argv[4]) == L"en";
    const std::wstring moment = argc == 6 ? argv[5] : L"run";
    CDialogDriver dialog(L"tessik", english ? tessik::win::kLanguageEnglish : tessik::win::kLanguageJapanese);
    if (!dialog.Started()) {
        std::fprintf(stderr, "the dialog did not show\n");
        return 1;
    }
    dialog.SetText(tessik::kIdComboSource, argv[1]);
    dialog.SetText(tessik::kIdComboDest, argv[2]);
    dialog.Click(tessik::kIdCopy);
    // Grab as soon as a tick has put a run under way on the screen: files
    // copied, the overall bar partly filled, the speed known.
    bool underWay = false;
    tessik::test::WaitFor(
        [&] {
            const auto [range, pos] = dialog.Bar(tessik::kIdProgressTotal);
            underWay = !dialog.Enabled(tessik::kIdCopy) && _wtoi(dialog.Text(tessik::kIdEditCopied).c_str()) > 0 &&
                       !dialog.Text(tessik::kIdEditSpeed).empty() && range > 0 && pos * 10 > range * 2 &&
                       pos * 10 < range * 8;
            return underWay || dialog.Enabled(tessik::kIdCopy);
        },
        std::chrono::minutes(2));
    if (!underWay && moment != L"finished") {
        std::fprintf(stderr, "the run ended before a tick showed it under way\n");
        return 3;
    }
    if (moment != L"run") {
        if (moment == L"stopped") dialog.Click(tessik::kIdExit);
        // The question a stop in the middle of a file asks, and the report
        // after it, are answered OK.
        tessik::test::WaitFor(
            [&] {
                if (HWND box = dialog.WaitForBox(std::chrono::milliseconds(0))) CDialogDriver::Press(box, IDOK);
                return dialog.Enabled(tessik::kIdCopy) && !dialog.Text(tessik::win::CMirrorDlg::kIdRunEnd).empty();
            },
            std::chrono::minutes(2));
        // The report comes once the line is there.
        for (int i = 0; i < 15; ++i)
            if (HWND box = dialog.WaitForBox(std::chrono::milliseconds(100))) CDialogDriver::Press(box, IDOK);
    }
    // Let the frame and every control finish drawing this tick's values.
    RedrawWindow(dialog.Dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool saved = SaveWindowPicture(dialog.Dialog(), argv[3]);
    return saved ? 0 : 1;  // the driver stops the run and closes the window
}
