// The floor Felvaro's running costs are measured against (bench/measure.sh): a plain Qt 6 Widgets main
// window with Felvaro's menu bar, toolbar and status bar whose central widget repaints a picture of its
// own size every 100 ms. It uses nothing of the project, so it costs what any Qt program showing such a
// picture ten times a second costs.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr int RepaintIntervalMs = 100;
constexpr QRgb BackgroundGrey = 0xFF545454u;
// A colour the cube takes under its light: blue well ahead of red and green, all of them bright.
constexpr QRgb LitColour = 0xFFB0B0FAu;
// The client area below the menu bar that Felvaro's main frame opens with.
constexpr int DefaultClientWidthPx = 800;
constexpr int DefaultClientHeightPx = 600;
constexpr int IconWidthPx = 16;
constexpr int IconHeightPx = 15;

// Shows a picture of its own size: the view's grey with a square of the lit colour in the middle, drawn
// once for each size and put on the screen whole at every tick.
class PictureView : public QWidget {
public:
    explicit PictureView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { update(); });
        timer->start(RepaintIntervalMs);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        QSize sizePx = size() * devicePixelRatio();
        m_picture = QImage(sizePx, QImage::Format_RGB32);
        m_picture.fill(BackgroundGrey);
        int sidePx = std::min(sizePx.width(), sizePx.height()) / 2;
        QPainter painter(&m_picture);
        painter.fillRect(QRect(0, 0, sidePx, sidePx)
                             .translated(m_picture.rect().center() - QPoint(sidePx / 2, sidePx / 2)),
                         QColor::fromRgb(LitColour));
        painter.end();
        m_picture.setDevicePixelRatio(devicePixelRatio());
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), m_picture);
    }

private:
    QImage m_picture;
};

enum class IconShape { Page, Folder, Disk, Scissors, Pages, Clipboard, Printer, Question };

// A 16 by 15 toolbar picture in a few flat colours, as Felvaro's toolbar bitmap has.
QPixmap DrawIcon(IconShape shape) {
    QPixmap pixmap(IconWidthPx, IconHeightPx);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    switch (shape) {
    case IconShape::Page:
        painter.fillRect(3, 1, 9, 13, Qt::white);
        painter.drawRect(3, 1, 9, 13);
        break;
    case IconShape::Folder:
        painter.fillRect(1, 4, 13, 9, QColor(0xFF, 0xD7, 0x40));
        painter.drawRect(1, 4, 13, 9);
        painter.drawLine(2, 3, 6, 3);
        break;
    case IconShape::Disk:
        painter.fillRect(1, 1, 13, 13, QColor(0x20, 0x40, 0x90));
        painter.fillRect(4, 2, 7, 5, Qt::white);
        painter.drawRect(1, 1, 13, 13);
        break;
    case IconShape::Scissors:
        painter.drawLine(4, 1, 10, 9);
        painter.drawLine(11, 1, 5, 9);
        painter.drawEllipse(2, 9, 4, 4);
        painter.drawEllipse(9, 9, 4, 4);
        break;
    case IconShape::Pages:
        painter.fillRect(1, 1, 8, 10, Qt::white);
        painter.drawRect(1, 1, 8, 10);
        painter.fillRect(6, 4, 8, 10, Qt::white);
        painter.drawRect(6, 4, 8, 10);
        break;
    case IconShape::Clipboard:
        painter.fillRect(2, 2, 11, 12, QColor(0x90, 0x60, 0x20));
        painter.fillRect(5, 5, 8, 9, Qt::white);
        painter.drawRect(5, 5, 8, 9);
        break;
    case IconShape::Printer:
        painter.fillRect(1, 6, 14, 6, QColor(0xC0, 0xC0, 0xC0));
        painter.drawRect(1, 6, 14, 6);
        painter.fillRect(4, 1, 8, 5, Qt::white);
        painter.drawRect(4, 1, 8, 5);
        break;
    case IconShape::Question:
        painter.setBrush(QColor(0x20, 0x20, 0xC0));
        painter.drawEllipse(1, 0, 13, 13);
        painter.setPen(Qt::white);
        painter.drawText(QRect(1, 0, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    return pixmap;
}

QAction* AddCommand(QMenu* menu, const QString& text, const QString& prompt,
                    QKeySequence shortcut = QKeySequence()) {
    QAction* action = menu->addAction(text);
    action->setStatusTip(prompt);
    action->setShortcut(shortcut);
    return action;
}

// The panes Felvaro's status bar has: the message, then Caps, Num and Scroll Lock, sunken, each as wide
// as its text. The lock panes stay empty, as Felvaro's do while the locks are off.
void BuildStatusBar(QMainWindow* window) {
    QStatusBar* bar = window->statusBar();
    bar->addWidget(new QLabel(QStringLiteral("Ready")), 1);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel;
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromLatin1(indicator)) + 8);
        bar->addPermanentWidget(pane);
    }
}

void BuildCommands(QMainWindow* window) {
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    QAction* newFile = AddCommand(file, "&New", "Create a new document", QKeySequence::New);
    QAction* open = AddCommand(file, "&Open...", "Open an existing document", QKeySequence::Open);
    QAction* save = AddCommand(file, "&Save", "Save the active document", QKeySequence::Save);
    AddCommand(file, "Save &As...", "Save the active document with a new name");
    file->addSeparator();
    AddCommand(file, "Recent File", "Open this document")->setEnabled(false);
    file->addSeparator();
    QAction* exit = AddCommand(file, "E&xit", "Quit the application; prompts to save documents");
    QObject::connect(exit, &QAction::triggered, window, &QMainWindow::close);

    QMenu* edit = window->menuBar()->addMenu(QStringLiteral("&Edit"));
    AddCommand(edit, "&Undo", "Undo the last action", QKeySequence::Undo);
    edit->addSeparator();
    QAction* cut =
        AddCommand(edit, "Cu&t", "Cut the selection and put it on the Clipboard", QKeySequence::Cut);
    QAction* copy =
        AddCommand(edit, "&Copy", "Copy the selection and put it on the Clipboard", QKeySequence::Copy);
    QAction* paste = AddCommand(edit, "&Paste", "Insert Clipboard contents", QKeySequence::Paste);

    QToolBar* toolbar = window->addToolBar(QStringLiteral("Toolbar"));
    QMenu* view = window->menuBar()->addMenu(QStringLiteral("&View"));
    QAction* showToolbar = toolbar->toggleViewAction();
    showToolbar->setText(QStringLiteral("&Toolbar"));
    showToolbar->setStatusTip(QStringLiteral("Show or hide the toolbar"));
    view->addAction(showToolbar);
    QAction* showStatusBar = AddCommand(view, "&Status Bar", "Show or hide the status bar");
    showStatusBar->setCheckable(true);
    showStatusBar->setChecked(true);
    QObject::connect(showStatusBar, &QAction::toggled, window->statusBar(), &QWidget::setVisible);

    QMenu* help = window->menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about =
        AddCommand(help, "&About Felvaro...", "Display program information, version number and copyright");
    auto* print = new QAction(QStringLiteral("Print"), window);
    print->setEnabled(false); // Felvaro has no Print command: its button is shown disabled

    struct Button {
        QAction* action;
        IconShape shape;
        bool separatorBefore;
    };
    const Button buttons[] = {
        {newFile, IconShape::Page, false}, {open, IconShape::Folder, false},
        {save, IconShape::Disk, false},    {cut, IconShape::Scissors, true},
        {copy, IconShape::Pages, false},   {paste, IconShape::Clipboard, false},
        {print, IconShape::Printer, true}, {about, IconShape::Question, true},
    };
    toolbar->setIconSize(QSize(IconWidthPx, IconHeightPx));
    for (const Button& button : buttons) {
        if (button.separatorBefore) {
            toolbar->addSeparator();
        }
        button.action->setIcon(QIcon(DrawIcon(button.shape)));
        toolbar->addAction(button.action);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal Qt - Felvaro bench"));
    BuildCommands(&window);
    BuildStatusBar(&window);
    window.setCentralWidget(new PictureView(&window));
    window.resize(DefaultClientWidthPx, DefaultClientHeightPx + window.menuBar()->sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    return application.exec();
}
