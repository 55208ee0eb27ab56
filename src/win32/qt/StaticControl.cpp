#include "win32/qt/StaticControl.h"

#include "win32/qt/ImageConversion.h"
#include "win32/qt/QtWindowHost.h"

namespace {

// "&x" shows x (underlined on the platform), "&&" shows one '&'.
QString WithoutPrefixes(const std::string& text) {
    std::string shown;
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '&' && index + 1 < text.size()) {
            ++index;
        }
        shown += text[index];
    }
    return QString::fromStdString(shown);
}

Qt::Alignment AlignmentOfStyle(DWORD style) {
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        return Qt::AlignHCenter | Qt::AlignTop;
    case SS_RIGHT:
        return Qt::AlignRight | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

} // namespace

StaticControl::StaticControl(QtWindowHost& host, HWND hWnd, QWidget* parent)
    : QLabel(parent), HostedWindow(host, hWnd) {
    setTextFormat(Qt::PlainText);
    setWordWrap((Style() & SS_TYPEMASK) <= SS_RIGHT);
    hide();
    ApplyChildGeometry();
    // The text comes with the first notification: the window has not had WM_NCCREATE yet.
}

void StaticControl::Changed(WindowChange change) {
    switch (change) {
    case WindowChange::Text:
    case WindowChange::Icon:
    case WindowChange::Style:
        ApplyContent();
        break;
    case WindowChange::Visibility:
        ApplyContent();
        HostedWindow::Changed(change);
        break;
    default:
        HostedWindow::Changed(change);
        break;
    }
}

void StaticControl::ApplyContent() {
    DWORD style = Style();
    if ((style & SS_TYPEMASK) == SS_ICON) {
        // The icon at its own size at the control's top-left corner, as the platform draws it.
        HostImage image;
        HICON icon = HostGetControlIcon(Handle());
        if (icon != nullptr && HostGetIcon(icon, &image)) {
            setPixmap(QPixmap::fromImage(ImageFromHost(image)));
        } else {
            clear();
        }
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return;
    }
    setAlignment(AlignmentOfStyle(style));
    std::string text = Text();
    setText((style & SS_NOPREFIX) != 0 ? QString::fromStdString(text) : WithoutPrefixes(text));
}
