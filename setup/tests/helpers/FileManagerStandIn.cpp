// A stand-in for the desktop's file manager on a test's private session bus. It owns
// org.freedesktop.FileManager1 and answers ShowItemProperties, appending each call to a
// record file as one line: the URIs joined by blanks, a tab, the startup id.
//   setup_fm_standin RECORD ok|fail|error=NAME|silent|vanish READY
// "fail" answers every call with an error, "error=NAME" with the error NAME, "silent"
// never answers, "vanish" leaves the bus without answering the call it took. READY is
// created once the name is owned.
#include <systemd/sd-bus.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct TState {
    const char* record;
    std::string mode;
};

int ShowItemProperties(sd_bus_message* m, void* data, sd_bus_error*)
{
    const auto* state = static_cast<const TState*>(data);
    std::string line;
    int r = sd_bus_message_enter_container(m, 'a', "s");
    const char* uri = nullptr;
    while (r >= 0 && (r = sd_bus_message_read(m, "s", &uri)) > 0)
        line.append(line.empty() ? "" : " ").append(uri);
    if (r >= 0) r = sd_bus_message_exit_container(m);
    const char* startup = nullptr;
    if (r >= 0) r = sd_bus_message_read(m, "s", &startup);
    if (r < 0) return r;
    if (FILE* f = std::fopen(state->record, "a")) {
        std::fprintf(f, "%s\t%s\n", line.c_str(), startup);
        std::fclose(f);
    }
    if (state->mode == "silent") return 1;    // taken, and never answered
    if (state->mode == "vanish") ::_exit(0);  // the bus answers for us
    if (state->mode == "fail")
        return sd_bus_reply_method_errorf(m, "org.freedesktop.DBus.Error.Failed", "refused");
    if (state->mode.starts_with("error="))
        return sd_bus_reply_method_errorf(m, state->mode.substr(6).c_str(), "as asked");
    return sd_bus_reply_method_return(m, "");
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ShowItemProperties", "ass", "", ShowItemProperties, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RECORD ok|fail|error=NAME|silent|vanish READY\n", argv[0]);
        return 2;
    }
    TState state{argv[1], argv[2]};
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return 1;
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", kVtable, &state) < 0)
        return 1;
    if (sd_bus_request_name(bus, "org.freedesktop.FileManager1", 0) < 0) return 1;
    if (FILE* f = std::fopen(argv[3], "w")) std::fclose(f);
    for (;;) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0) return 0;  // the bus went away: the test is over
        if (r > 0) continue;
        if (sd_bus_wait(bus, UINT64_MAX) < 0) return 0;
    }
}
