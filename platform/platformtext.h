#pragma once

// The platform's own texts that reach the user, as stored (German, with their placeholders),
// beside its failures' messages (platformfaults.h).
namespace PlatformText {

inline constexpr char OutOfMemory[] = "Zu wenig Arbeitsspeicher";
inline constexpr char ApplicationErrorCaption[] = "Anwendungsfehler";
inline constexpr char ExceptionInModule[] = "Exception %s in Modul %s bei %p.\r\n%s%s\r\n";
inline constexpr char NotARegularFile[] = "Not a regular file";

} // namespace PlatformText
