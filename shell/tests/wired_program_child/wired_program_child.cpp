// SPDX-License-Identifier: MIT
// The program exactly as its entry runs it, pointed at a test's listing site and run directory,
// for the tests that watch the process itself end. Arguments: the listing base address and the
// run directory. Each line on standard input names a button to click, or is "Escape" for the Esc
// key on the control that has the focus.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <memory>

#include "shell/internal/main_window.h"
#include "shell/internal/program_entry.h"

namespace {

void ActOn(vorlane::MainWindow& window, const QString& line) {
  if (line == QStringLiteral("Escape")) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : &window, Qt::Key_Escape);
  } else if (auto* button = window.findChild<QPushButton*>(line)) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
}

// Reads what standard input holds and acts on every complete line.
void ListenToStandardInput(vorlane::MainWindow& window) {
  auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
  auto pending = std::make_shared<QByteArray>();
  QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input, pending] {
    char chunk[256];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
      input->setEnabled(false);
      return;
    }
    pending->append(chunk, got);
    for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
      const QString line = QString::fromUtf8(pending->left(end));
      pending->remove(0, end + 1);
      ActOn(window, line);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  vorlane::ProgramSettings settings;
  settings.listingBaseUrl = argv[1];
  settings.runDirectory = argv[2];
  settings.desktopOpener = [](const std::string&) { return true; };
  return vorlane::RunProgram(settings, [](vorlane::MainWindow& window) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return;
    ListenToStandardInput(window);
  });
}
