// The reference for the start-up benchmark: the least a Qt Widgets program does
// to show one window, reporting its first painted frame like tavrin does.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class Window final : public QWidget {
public:
    explicit Window(QElapsedTimer& clock)
        : m_clock(clock) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (m_done)
            return;
        m_done = true;
        std::printf("first-frame-ms %lld\n", static_cast<long long>(m_clock.elapsed()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    QElapsedTimer& m_clock;
    bool m_done = false;
};
} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    Window window(clock);
    window.resize(1100, 760);
    window.show();
    return app.exec();
}
