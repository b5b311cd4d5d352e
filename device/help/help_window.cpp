/*
 * Builds the help viewer's window: a frameless QTextBrowser above a soft key bar whose left key
 * closes the window and whose right key steps back in the browser's history. open loads a readable
 * local file, with the anchor set as the URL fragment. showProblem replaces the page with an
 * escaped message.
 */
#include "device/help/help_window.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace orlavo::device {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(false);  // the phone's viewer shows only its own files
    browser_->setFrameShape(QFrame::NoFrame);
    softKeys_ = new ceui::SoftKeyBar(this);
    softKeys_->setCommand(ceui::SoftKey::Left, QStringLiteral("Done"), kCommandDone);
    softKeys_->setCommand(ceui::SoftKey::Right, QStringLiteral("Back"), kCommandBack);
    // Back starts disabled, and the backwardAvailable connection below enables it only once the
    // browser has an earlier page.
    softKeys_->setKeyEnabled(ceui::SoftKey::Right, false);
    layout->addWidget(browser_, 1);
    layout->addWidget(softKeys_);
    // One slot serves both soft keys and tells them apart by the command number set above.
    connect(softKeys_, &ceui::SoftKeyBar::commandTriggered, this, [this](int command) {
        if (command == kCommandDone) close();
        if (command == kCommandBack) browser_->backward();
    });
    connect(browser_, &QTextBrowser::backwardAvailable, this,
            [this](bool available) { softKeys_->setKeyEnabled(ceui::SoftKey::Right, available); });
}

bool HelpWindow::open(const std::filesystem::path& hostPath, const QString& anchor,
                      const QString& shownPath) {
    const QFileInfo file(QString::fromStdString(hostPath.string()));
    if (!file.isFile() || !file.isReadable()) {
        showProblem(QStringLiteral("The help file %1 cannot be found.").arg(shownPath));
        return false;
    }
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    // As the URL fragment, the anchor makes the browser scroll to the named anchor in the loaded
    // file.
    if (!anchor.isEmpty()) url.setFragment(anchor);
    browser_->setSource(url);
    return true;
}

void HelpWindow::showProblem(const QString& text) {
    // The text is HTML-escaped, so a path with < or & shows as written.
    browser_->setHtml(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
}

}  // namespace orlavo::device
