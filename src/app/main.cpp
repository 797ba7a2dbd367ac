#include "platform/Settings.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    Settings::load();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavrin"));
    window.resize(1100, 760);
    window.show();
    return app.exec();
}
