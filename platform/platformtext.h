#pragma once

// The platform's own texts that reach the user, as stored (German, with their placeholders).
namespace PlatformText {

inline constexpr char ConvertError[] = "'%s' ist kein gültiger Integerwert";
inline constexpr char ReadError[] = "Stream-Lesefehler";
inline constexpr char WriteError[] = "Stream-Schreibfehler";
inline constexpr char FOpenError[] = "Datei %s kann nicht geöffnet werden. %s";
inline constexpr char FCreateError[] = "Datei %s kann nicht erstellt werden. %s";
inline constexpr char OutOfResources[] = "Systemressourcen erschöpft.";
inline constexpr char OutOfMemory[] = "Zu wenig Arbeitsspeicher";
inline constexpr char ZlibError[] = "Fehler";
inline constexpr char ApplicationErrorCaption[] = "Anwendungsfehler";
inline constexpr char ExceptionInModule[] = "Exception %s in Modul %s bei %p.\r\n%s%s\r\n";
inline constexpr char NotARegularFile[] = "Not a regular file";

} // namespace PlatformText
