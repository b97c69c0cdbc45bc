#pragma once
// The move-time record file a caster asks for (the reply to 55050): how long each move
// took, the lunch break left out, and the total.

#include <string>
#include <string_view>

#include "client/session/Packets.h"

// The file's text in CP949 with CR LF line ends. Names and title are CP949 bytes.
// Only the stamps the reply carries are read (at most its Count).
std::string MoveTimeText(const TTimeRecordPacket& reply, std::string_view titleCp949,
    std::string_view blackCp949, std::string_view whiteCp949);

// folder + "/" + date without "-" + "_" + (slot + 1) + "(착수시간).txt" (UTF-8).
std::string MoveTimeFileName(std::string_view folder, std::string_view shortDate, int slot);

// Writes the file (overwriting), trying again up to `attempts` times while the file
// system refuses. False when every attempt failed.
bool WriteMoveTimeFile(const std::string& path, std::string_view bytes, int attempts = 5);
