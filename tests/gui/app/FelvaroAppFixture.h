// The Felvaro program itself in-process for GUI tests: its application object started on the Qt host with
// a command line, as its own start-up would, and what a person sees of it (the widgets of its windows).
#pragma once

#include "gui/ProgramFixture.h"

#include "app/FelvaroApp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FelvaroAppFixture : public felvaro::test::ProgramFixture {
protected:
    // Starts the program without arguments: a new document.
    void SetUp() override;
    void TearDown() override;

    // Ends the program as its exit does (the application object destroyed), then starts it again with
    // these arguments, the settings kept. Returns what InitInstance returned.
    bool RestartProgram(const std::vector<std::string>& arguments);
    // The program's shutdown at exit: the application object destroys its windows and documents.
    void StopProgram();

    CFelvaroApp* App() const { return m_app.get(); }
    CDocument* Document() const { return Frame()->GetActiveDocument(); }
    std::string Caption() const;

    // Closes the open popup with Escape and gives the keyboard back to the view.
    void CloseMenus();
    // Opens the popup with the mouse, clicks the item, and waits until the popup is gone.
    void ChooseMenuItem(const QString& title, const QString& item);

    // WM_INITIALUPDATE messages the view's window received since the program started.
    int InitialUpdates() const;

    // Does what starts a modal prompt (a key, a menu choice), then runs the script as soon as a modal
    // widget of the kind shows, inside the prompt's own loop; waits until the prompt has ended. FALSE when
    // the prompt did not show or did not end.
    template <class Widget>
    bool WithModal(const std::function<void()>& start, const std::function<void(Widget*)>& script) {
        return WithModalWidget(
            start, [](QWidget* widget) { return dynamic_cast<Widget*>(widget) != nullptr; },
            [&](QWidget* widget) { script(dynamic_cast<Widget*>(widget)); });
    }
    // The file dialog's answer: chooses path and accepts, as typing it and pressing Enter would.
    static void ChooseFile(QWidget* fileDialog, const std::string& path);

private:
    bool StartProgram(const std::vector<std::string>& arguments);
    bool WithModalWidget(const std::function<void()>& start, const std::function<bool(QWidget*)>& isWanted,
                         const std::function<void(QWidget*)>& script);

    std::unique_ptr<CFelvaroApp> m_app;
};
