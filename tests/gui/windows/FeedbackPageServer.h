/*
 * Runs a local HTTP server for tests that answers any request with one fixed HTML feedback page.
 * It counts only the GET requests for kPagePath, so a test can tell how many times the page was
 * fetched. listen() must succeed before pageUrl gives a usable address.
 */
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

inline const QByteArray kPagePath = "/support/feedbackmail.html";

// Serves one small page for every request on loopback and counts the requests for it.
class FeedbackPageServer : public QTcpServer
{
public:
    FeedbackPageServer()
    {
        connect(this, &QTcpServer::newConnection, this, &FeedbackPageServer::serve);
    }

    // serverPort() is 0 until listen() succeeds, so the address is only usable after that.
    [[nodiscard]] QUrl pageUrl() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                        .arg(serverPort())
                        .arg(QString::fromLatin1(kPagePath)));
    }

    int pageRequests = 0;

private:
    void serve()
    {
        while (QTcpSocket* socket = nextPendingConnection()) {
            // Each connection frees itself once the peer or the server closes it.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                if (!request.contains("\r\n\r\n")) {
                    return; // a request split over several reads is not expected on loopback
                }
                // A query string after the path still counts, since only the prefix is compared;
                // any other request still gets the page but is not counted.
                if (request.startsWith("GET " + kPagePath)) {
                    ++pageRequests;
                }
                const QByteArray body =
                    "<html><body><h2>Feedback</h2><p>Tell us what you think of the "
                    "phone.</p><textarea rows=8 cols=30></textarea></body></html>";
                // Content-Length and Connection: close both tell the client where the page ends.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body);
                // disconnectFromHost waits until the written bytes are sent before it closes the
                // socket.
                socket->disconnectFromHost();
            });
        }
    }
};
