// The help viewer's window: the help file in a text browser that fills the device's screen, with
// the soft keys Done (close) and Back (the page before, after following a link).
#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>

#include "platform/ui/soft_key_bar.h"

class QTextBrowser;

namespace orlavo::device {

class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the file at the anchor (its top when empty); false, with a page saying so, when the
    // file cannot be read. `shownPath` is the device path named in that page.
    bool open(const std::filesystem::path& hostPath, const QString& anchor,
              const QString& shownPath);
    // A page saying that the viewer was asked for nothing it can show.
    void showProblem(const QString& text);

    QTextBrowser* browser() const { return browser_; }
    ceui::SoftKeyBar* softKeys() const { return softKeys_; }

    static constexpr int kCommandDone = 1;
    static constexpr int kCommandBack = 3002;

  private:
    QTextBrowser* browser_ = nullptr;
    ceui::SoftKeyBar* softKeys_ = nullptr;
};

}  // namespace orlavo::device
