#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quendrix"));
    QLabel window(QStringLiteral("KORVEL IAXQUENDRIX"));
    window.setWindowTitle(QStringLiteral("KORVEL IAXQUENDRIX"));
    window.setMinimumSize(301, 500);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    return QApplication::exec();
}
