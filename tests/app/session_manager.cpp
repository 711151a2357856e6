// An X session manager as small as a test of the desktop session's end needs: it takes
// one client, over a local socket only, and is driven through its standard input.
//   session_manager
// First it prints "SESSION_MANAGER=ADDRESS", for the client's environment. Then:
//   "shutdown" on its input asks the client to save itself for the session's end, as a
//   logout does: global and local state, shutting down, any interaction allowed.
// What the client answers, one line each: "registered", "interact-request",
// "interact-done" or "interact-done cancel", "save-yourself-done" with "success" or
// "failure", then what the manager does about it, "shutdown-cancelled" (a cancel or a
// failure) or "die", and "closed" once the client has gone. It ends at the end of its
// input.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

SmsConn client = nullptr;
IceConn clientConnection = nullptr;
bool cancelled = false;

void say(const char *event)
{
    std::printf("%s\n", event);
    std::fflush(stdout);
}

// Only a connection through the local socket is taken, and from this machine's users
// alone: the socket is theirs.
Bool localOnly(char *hostname) { return std::strncmp(hostname, "local/", 6) == 0; }

void ignoreIoError(IceConn) {}

Status registerClient(SmsConn connection, SmPointer, char *previousId)
{
    std::free(previousId);
    char *id = SmsGenerateClientID(connection);
    const Status registered = SmsRegisterClientReply(connection, id);
    std::free(id);
    say("registered");
    return registered;
}

void interactRequest(SmsConn connection, SmPointer, int)
{
    say("interact-request");
    SmsInteract(connection);
}

void interactDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    cancelled = cancelShutdown;
    say(cancelShutdown ? "interact-done cancel" : "interact-done");
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void saveYourselfPhase2Request(SmsConn connection, SmPointer) { SmsSaveYourselfPhase2(connection); }

void saveYourselfDone(SmsConn connection, SmPointer, Bool success)
{
    say(success ? "save-yourself-done success" : "save-yourself-done failure");
    if (cancelled || !success) {
        cancelled = false;
        SmsShutdownCancelled(connection);
        say("shutdown-cancelled");
    } else {
        SmsDie(connection);
        say("die");
    }
}

void closeConnection(SmsConn connection, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(connection);
    IceCloseConnection(clientConnection);
    client = nullptr;
    clientConnection = nullptr;
    say("closed");
}

void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn connection, SmPointer) { SmsReturnProperties(connection, 0, nullptr); }

Status newClient(SmsConn connection, SmPointer, unsigned long *mask, SmsCallbacks *callbacks,
                 char **)
{
    client = connection;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

int fail(const char *what, const char *why)
{
    std::fprintf(stderr, "session_manager: %s: %s\n", what, why);
    return 1;
}

} // namespace

int main()
{
    char error[256] = "";
    if (!SmsInitialize("talve-tests", "1", newClient, nullptr, localOnly, sizeof error, error))
        return fail("cannot start", error);
    IceSetIOErrorHandler(ignoreIoError);
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error))
        return fail("cannot listen", error);
    std::string address;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], localOnly);
        char *id = IceGetListenConnectionString(listeners[i]);
        if (address.empty() && std::strncmp(id, "local/", 6) == 0)
            address = id;
        std::free(id);
    }
    if (address.empty())
        return fail("cannot listen", "no local socket");
    std::printf("SESSION_MANAGER=%s\n", address.c_str());
    std::fflush(stdout);

    std::string input;
    for (;;) {
        std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < count; ++i)
            watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        if (clientConnection)
            watched.push_back({IceConnectionNumber(clientConnection), POLLIN, 0});
        if (poll(watched.data(), watched.size(), -1) < 0)
            return fail("cannot wait", std::strerror(errno));
        const bool fromClient = clientConnection && watched.back().revents;

        if (watched[0].revents) {
            char buffer[256];
            const ssize_t size = read(STDIN_FILENO, buffer, sizeof buffer);
            if (size <= 0)
                return 0;
            input.append(buffer, static_cast<std::size_t>(size));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                const std::string command = input.substr(0, end);
                input.erase(0, end + 1);
                if (command == "shutdown" && client)
                    SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
                else
                    return fail("cannot do", command.c_str());
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!watched[1 + i].revents)
                continue;
            IceAcceptStatus accepted;
            IceConn connection = IceAcceptConnection(listeners[i], &accepted);
            if (!connection || accepted != IceAcceptSuccess)
                continue;
            while (IceConnectionStatus(connection) == IceConnectPending)
                IceProcessMessages(connection, nullptr, nullptr);
            if (IceConnectionStatus(connection) == IceConnectAccepted && !clientConnection)
                clientConnection = connection;
            else
                IceCloseConnection(connection);
        }
        if (fromClient &&
            IceProcessMessages(clientConnection, nullptr, nullptr) == IceProcessMessagesIOError) {
            if (client)
                SmsCleanUp(client);
            IceCloseConnection(clientConnection);
            client = nullptr;
            clientConnection = nullptr;
            say("closed");
        }
    }
}
