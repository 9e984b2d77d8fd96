#include "core/HttpClient.h"
#include "core/WindowShow.h"

#include "core/Failure.h"
#include "core/FileFailure.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Drops user input for every window but the transfer's own progress window
// and the modal boxes opened while the transfer runs (the addon download
// waits on one). Dropped, not deferred: a click made during a transfer must
// not run a command once it has ended.
class InputGate : public QObject
{
public:
    explicit InputGate(std::function<QWidget *()> progressWindow)
        : m_progressWindow(std::move(progressWindow))
    {
        qApp->installEventFilter(this);
    }
    ~InputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (auto *w = qobject_cast<QWidget *>(receiver);
                w && w->isWindow() && w->windowModality() != Qt::NonModal)
                m_opened.append(w);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
        case QEvent::Close:
            break;
        case QEvent::Shortcut:
            // Sent to the action, not to a widget: judged by the active window.
            receiver = QApplication::activeWindow();
            break;
        default:
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(receiver);
        if (!widget) // events for QWindow objects reach their widget next
            return event->type() == QEvent::Shortcut;
        // Only the user's close request (the title bar's button) is input;
        // the program itself may still close a window, e.g. a box's OK.
        if (event->type() == QEvent::Close && (!widget->isWindow() || !event->spontaneous()))
            return false;
        if (allowed(widget->window()))
            return false;
        if (event->type() == QEvent::ShortcutOverride)
            event->accept(); // claimed: no shortcut fires for it
        else
            event->ignore();
        return true;
    }

private:
    bool allowed(QWidget *window) const
    {
        const QWidget *progress = m_progressWindow();
        if (progress && window == progress)
            return true;
        for (const QPointer<QWidget> &w : m_opened) {
            if (w == window)
                return true;
        }
        return false;
    }

    std::function<QWidget *()> m_progressWindow;
    QList<QPointer<QWidget>> m_opened;
};

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

QString statusLine(const QNetworkReply &reply, int status)
{
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    QString line = QStringLiteral("%1 %2").arg(http2 ? QStringLiteral("HTTP/2") : QStringLiteral("HTTP/1.1"))
                       .arg(status);
    if (!reason.isEmpty())
        line += QLatin1Char(' ') + reason;
    return line;
}

} // namespace

HttpClient::HttpClient(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
}

HttpClient::~HttpClient()
{
    delete m_window;
}

void HttpClient::setCookieJar(QNetworkCookieJar *jar)
{
    // The manager adopts a jar it is given; hand it back to its owner so that
    // several clients (one per request) can share it.
    QObject *owner = jar ? jar->parent() : nullptr;
    m_manager->setCookieJar(jar);
    if (jar)
        jar->setParent(owner);
}

QProgressDialog *HttpClient::progressWindow() const
{
    return m_reply && m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

void HttpClient::cancel()
{
    if (!m_reply || m_stop != Stop::None)
        return;
    m_stop = Stop::Cancelled;
    m_reply->abort();
}

QString HttpClient::progressLabel() const
{
    return m_label.isEmpty() ? QStringLiteral("Daten werden übertragen...") : m_label;
}

void HttpClient::showProgressWindow()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return; // no windows in a program without widgets
    if (!m_window) {
        QWidget *over = QApplication::activeModalWidget();
        if (!over)
            over = QApplication::activeWindow();
        m_window = new QProgressDialog(over);
        m_window->setWindowTitle(QStringLiteral("Übertragung"));
        m_window->setCancelButtonText(QStringLiteral("Abbrechen"));
        // Not modal: a modal progress dialog runs the event loop inside
        // setValue(). The input gate keeps the other windows out instead.
        m_window->setWindowModality(Qt::NonModal);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->setMinimumDuration(0);
        m_window->setMinimumWidth(360);
        // Abbrechen and the title bar's close button both end the transfer.
        connect(m_window, &QProgressDialog::canceled, this, &HttpClient::cancel);
    }
    m_window->reset(); // also stops its own timer that would show it later
    m_window->setRange(0, 0);
    m_window->setLabelText(progressLabel());
    m_window->show();
    m_window->raise();
}

void HttpClient::showBytes(qint64 received, qint64 total)
{
    if (!m_window || !m_window->isVisible())
        return;
    const QLocale locale(QLocale::German);
    const QString label = progressLabel();
    if (total > 0) {
        // QProgressDialog counts in int; per mille is fine enough.
        m_window->setRange(0, 1000);
        m_window->setValue(int(qBound(qint64(0), received * 1000 / total, qint64(1000))));
        m_window->setLabelText(label + QStringLiteral("\n%1 von %2 Bytes")
                                           .arg(locale.toString(received), locale.toString(total)));
    } else {
        m_window->setLabelText(label + QStringLiteral("\n%1 Bytes").arg(locale.toString(received)));
    }
}

QByteArray HttpClient::get(const QUrl &url)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    get(url, &buffer);
    return bytes;
}

void HttpClient::get(const QUrl &url, QIODevice *sink)
{
    run(QNetworkRequest(url), QByteArrayLiteral("GET"), nullptr, sink);
}

void HttpClient::getToFile(const QUrl &url, const QString &path)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    get(url, &file); // a failure leaves the QSaveFile uncommitted: the old file stays
    QString reason;
    if (!filefailure::commit(file, &reason))
        throw Failure(QStringLiteral("%1: %2").arg(path, reason));
}

QByteArray HttpClient::post(const QUrl &url, const QByteArray &contentType, const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    run(request, QByteArrayLiteral("POST"), &body, &buffer);
    return bytes;
}

void HttpClient::run(QNetworkRequest request, const QByteArray &verb, const QByteArray *body,
                     QIODevice *sink)
{
    const QUrl url = request.url();
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_limits.idleMs);

    std::unique_ptr<QNetworkReply> reply(body ? m_manager->sendCustomRequest(request, verb, *body)
                                              : m_manager->get(request));
    QNetworkReply *r = reply.get();
    m_reply = r;
    m_stop = Stop::None;
    struct Idle {
        HttpClient *client;
        ~Idle()
        {
            client->m_reply = nullptr;
            if (client->m_window) {
                // Hidden for the tray meanwhile: the tray must not bring an
                // ended transfer's window back.
                windowshow::forgetTray(client->m_window);
                client->m_window->hide();
            }
        }
    } idle{this};

    bool began = false;
    m_status = 0;
    qint64 received = 0;
    QString sinkError;
    auto status = [r] { return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    auto stop = [this, r](Stop why) {
        if (m_stop == Stop::None) {
            m_stop = why;
            r->abort();
        }
    };

    connect(r, &QNetworkReply::metaDataChanged, r, [&, r] {
        if (began)
            return;
        began = true;
        m_status = status();
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        const qint64 total = length.isValid() ? length.toLongLong() : -1;
        emit transferBegan(url, total);
        if (m_limits.maxBytes > 0 && total > m_limits.maxBytes)
            stop(Stop::TooLarge); // refused before a byte of it is read
    });
    connect(r, &QNetworkReply::readyRead, r, [&, r] {
        if (m_stop != Stop::None || !sinkError.isEmpty())
            return;
        const QByteArray chunk = r->readAll();
        received += chunk.size();
        if (m_limits.maxBytes > 0 && received > m_limits.maxBytes) {
            stop(Stop::TooLarge);
            return;
        }
        // An error response's body is read and dropped: it is not the caller's data.
        if (!isSuccess(status()) || !sink)
            return;
        if (sink->write(chunk) != chunk.size()) {
            auto *file = qobject_cast<QFileDevice *>(sink);
            sinkError = file ? filefailure::writeReason(*file) : sink->errorString();
            r->abort();
        }
    });
    connect(r, &QNetworkReply::downloadProgress, this, &HttpClient::transferProgress);
    connect(r, &QNetworkReply::downloadProgress, this, &HttpClient::showBytes);

    QEventLoop loop;
    connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, r, [&] { stop(Stop::Deadline); });
    QTimer moment;
    moment.setSingleShot(true);
    connect(&moment, &QTimer::timeout, this, &HttpClient::showProgressWindow);
    if (!r->isFinished()) {
        if (m_limits.deadlineMs > 0)
            deadline.start(m_limits.deadlineMs);
        moment.start(qMax(0, m_limits.progressDelayMs));
        std::optional<InputGate> gate;
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            gate.emplace([this]() -> QWidget * { return m_window; });
        loop.exec();
    }

    if (began)
        emit transferEnded(url);

    const int code = status();
    if (m_stop == Stop::Cancelled)
        throw Cancelled();
    if (!sinkError.isEmpty())
        throw Failure(sinkError);
    // An error status is what went wrong, also when its page was too large.
    if (code != 0 && !isSuccess(code))
        throw Failure(statusLine(*r, code));
    if (m_stop == Stop::TooLarge)
        throw Failure(tooLargeMessage(url, m_limits.maxBytes));
    const auto seconds = [](int ms) { return QLocale(QLocale::German).toString(ms / 1000.0, 'g', 6); };
    if (m_stop == Stop::Deadline)
        throw Failure(QStringLiteral("%1: keine vollständige Antwort innerhalb von %2 s; die "
                                     "Übertragung wurde abgebrochen.")
                          .arg(url.toDisplayString(), seconds(m_limits.deadlineMs)));
    if (r->error() == QNetworkReply::OperationCanceledError && m_limits.idleMs > 0)
        throw Failure(QStringLiteral("%1: %2 s lang kamen keine Daten; die Übertragung wurde abgebrochen.")
                          .arg(url.toDisplayString(), seconds(m_limits.idleMs)));
    if (r->error() != QNetworkReply::NoError)
        throw Failure(r->errorString());
    if (code == 0)
        throw Failure(QStringLiteral("%1: keine HTTP-Antwort").arg(url.toDisplayString()));
}

QString tooLargeMessage(const QUrl &url, qint64 limit)
{
    return QStringLiteral("Die Antwort von %1 ist größer als %2 und wurde abgewiesen.")
        .arg(url.toDisplayString(),
             QLocale(QLocale::German).formattedDataSize(limit, 0, QLocale::DataSizeTraditionalFormat));
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void requireSecureUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") && !url.host().isEmpty();
    const bool local = scheme == QLatin1String("http") && isLoopbackHost(url.host());
    if (!url.isValid() || !(secure || local))
        throw Failure(QStringLiteral("Die Adresse \"%1\" wird nicht verwendet: der Server muss über "
                                     "https erreicht werden.")
                          .arg(url.toDisplayString()));
}
