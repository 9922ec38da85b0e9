#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

/// A loopback server in a process of its own (a small Python one) that gives every request one
/// fixed answer. In the benchmark's process its socket writes would count as UI stall and its send
/// buffers as the client's memory; a fork without exec would make every later write of ours a
/// copy-on-write fault.
class OutsideServer {
public:
    explicit OutsideServer(const QByteArray &body)
    {
        if (!m_bodyFile.open() || m_bodyFile.write(body) != body.size() || !m_bodyFile.flush())
            qFatal("benchmark server: cannot write the answer");
        static const char *script = R"(
import http.server, socketserver, sys
body = open(sys.argv[1], 'rb').read()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def answer(self):
        length = int(self.headers.get('Content-Length') or 0)
        if length:
            self.rfile.read(length)
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = answer
    do_POST = answer
    def log_message(self, *args):
        pass
socketserver.ThreadingTCPServer.daemon_threads = True
server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";
        m_process.start(QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromUtf8(script), m_bodyFile.fileName() });
        if (!m_process.waitForReadyRead(30000))
            qFatal("benchmark server: python3 did not start");
        m_port = m_process.readLine().trimmed().toUShort();
    }
    ~OutsideServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QTemporaryFile m_bodyFile;
    QProcess m_process;
    quint16 m_port = 0;
};
