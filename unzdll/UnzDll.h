/* UnzDll.dll: the zip library that setup.exe loads from its own folder.
 *
 * Every function is __stdcall and exported under its plain name (no
 * decoration). Texts are zero-terminated ANSI; paths are full paths. The
 * library keeps no state between calls and calls the callbacks on the
 * calling thread before the function returns.
 *
 * Errors, for every function of the library (and of unzdll/ inside it):
 * an answer of the codes below (UnzList a count or a negative code,
 * UnzExtractAll a count with each problem as a message), and problems of
 * a batch through the message callback with their code.
 * No C++ exception ever leaves the library, and none may enter it: every
 * exported function catches whatever goes wrong inside it (out of memory
 * among it) and answers UNZ_ERR_INTERNAL, and a callback must catch
 * everything itself (a caller's exception cannot unwind through the
 * library's frames) and answer non-zero to end the batch instead.
 * setup.exe loads the library only when its SHA-256 digest is the one of
 * the library built with it, so the interface below need not stay
 * compatible with other builds.
 *
 * Member names stored in a zip never lead outside the base folder: folder
 * names are dropped unless UNZ_KEEP_DIRS is given, and names with "..",
 * drive letters, absolute paths, device names or ':' are refused.
 */
#ifndef CORVANA_UNZDLL_H
#define CORVANA_UNZDLL_H

#ifdef __cplusplus
extern "C" {
#endif

#define UNZ_API __stdcall
/* the library itself is built with UNZDLL_BUILD: only these functions are exported */
#ifdef UNZDLL_BUILD
#define UNZ_DECL __declspec(dllexport)
#else
#define UNZ_DECL
#endif

/* result and message codes */
enum {
    UNZ_OK = 0,
    UNZ_ERR_OPEN = 1,        /* zip missing, unreadable or not a zip */
    UNZ_ERR_NOT_FOUND = 2,   /* no member of that name */
    UNZ_ERR_PASSWORD = 3,    /* encrypted: no password, or a wrong one (CRC fails) */
    UNZ_ERR_DATA = 4,        /* damaged or unsupported member data */
    UNZ_ERR_WRITE = 5,       /* target cannot be written (or the folder made) */
    UNZ_ERR_UNSAFE_NAME = 6, /* stored name would leave the base folder */
    UNZ_ERR_ARGS = 7,        /* missing argument */
    UNZ_ERR_EXISTS = 8,      /* target exists and UNZ_OVERWRITE is not set */
    UNZ_ERR_INTERNAL = 9,    /* out of memory or another failure inside the library */
    UNZ_ERR_STOPPED = 10     /* a callback answered non-zero */
};

/* extraction flags */
#define UNZ_OVERWRITE 1u     /* replace existing files */
#define UNZ_KEEP_DIRS 2u     /* keep stored folder names (below the base folder) */

/* progress kinds of UnzExtractAll */
#define UNZ_PROGRESS_MEMBER 0     /* a member is about to be extracted */
#define UNZ_PROGRESS_END 2        /* the batch has ended (always sent once) */

/* Callbacks answer 0 to go on; any other answer ends the call before the
 * next member. They must not throw. */
typedef int(UNZ_API* UnzListProc)(void* context, const char* name, unsigned long long size);
typedef int(UNZ_API* UnzProgressProc)(void* context, int kind, const char* name,
                                      unsigned long long size);
typedef int(UNZ_API* UnzMessageProc)(void* context, int code, const char* message);

/* The library's interface version (2: callbacks answer whether to go on). */
UNZ_DECL int UNZ_API UnzVersion(void);

/* Lists the file members (folder entries are not counted): onMember (may be
 * null) is called for each. Returns their number, -UNZ_ERR_OPEN when the
 * file is not a readable zip, -UNZ_ERR_STOPPED when onMember answered
 * non-zero, or -UNZ_ERR_INTERNAL. */
UNZ_DECL int UNZ_API UnzList(const char* zipPath, UnzListProc onMember, void* context);

/* Extracts the one member whose stored name, or whose name without folders,
 * equals memberName (letter case ignored) into baseDir. password may be
 * null or empty for members that are not encrypted. Returns UNZ_OK or an
 * error code; on error nothing is left at the target (an existing file
 * stays as it was). */
UNZ_DECL int UNZ_API UnzExtractOne(const char* zipPath, const char* memberName, const char* password,
                          const char* baseDir, unsigned flags);

/* Extracts every file member into baseDir: progress(UNZ_PROGRESS_MEMBER,
 * name, size) before each member, message(code, text) with a non-zero code
 * for each problem (extraction goes on with the next member), and
 * progress(UNZ_PROGRESS_END, "", 0) exactly once at the end, also when the
 * zip cannot be opened, a callback ended the batch or the library failed
 * inside (then reported as message UNZ_ERR_INTERNAL first, when it still
 * can be). Returns the number of files extracted. */
UNZ_DECL int UNZ_API UnzExtractAll(const char* zipPath, const char* password, const char* baseDir,
                          unsigned flags, UnzProgressProc progress, UnzMessageProc message,
                          void* context);

/* Extracts the single file member of a zip held in memory (zip, size bytes)
 * into the new file targetPath, created here (an existing file is an error,
 * never touched). The zip must hold exactly one file member (folders do not
 * count), whose stored name, or name without folders, equals memberName
 * (letter case ignored), and whose name without folders is a plain file
 * name. Returns UNZ_OK, UNZ_ERR_OPEN (not a zip), UNZ_ERR_NOT_FOUND (not
 * exactly one member, or another name), UNZ_ERR_UNSAFE_NAME,
 * UNZ_ERR_PASSWORD, UNZ_ERR_DATA or UNZ_ERR_WRITE; on error nothing is left
 * at targetPath. The file gets the member's date. */
UNZ_DECL int UNZ_API UnzExtractSingleFromMemory(const void* zip, unsigned long long size,
                                               const char* memberName, const char* password,
                                               const char* targetPath);

/* The same member as UnzExtractSingleFromMemory, into memory: its bytes go
 * into buffer (capacity bytes; buffer may be null when capacity is 0).
 * *memberSize receives the member's size as the zip's directory announces
 * it and *dosDate its date (MS-DOS form: date in the high word, time in the
 * low word), as soon as the member is found. A member larger than capacity
 * is not decoded: the answer is UNZ_ERR_WRITE (ask again with a buffer of
 * *memberSize bytes). Returns UNZ_OK (exactly *memberSize bytes written, CRC
 * checked) or the error codes of UnzExtractSingleFromMemory; after an error
 * the buffer's content is undefined. */
UNZ_DECL int UNZ_API UnzExtractSingleToMemory(const void* zip, unsigned long long size,
                                             const char* memberName, const char* password,
                                             void* buffer, unsigned long long capacity,
                                             unsigned long long* memberSize,
                                             unsigned long* dosDate);

/* Copies source over target (an existing target is replaced, also when it
 * is read-only); the copy keeps the source's last-write time. Returns
 * UNZ_OK, UNZ_ERR_OPEN (source unreadable) or UNZ_ERR_WRITE. */
UNZ_DECL int UNZ_API UnzCopyFile(const char* source, const char* target);

#ifdef __cplusplus
}

/* The exported functions as one table, for a program that loads the library
 * at run time: Load looks each one up by its exported name through lookup
 * (GetProcAddress on the loaded library) and answers whether every one is
 * there; when one is missing the table is left empty. */
struct UnzFunctions {
    decltype(&UnzVersion) Version = nullptr;
    decltype(&UnzList) List = nullptr;
    decltype(&UnzExtractOne) ExtractOne = nullptr;
    decltype(&UnzExtractAll) ExtractAll = nullptr;
    decltype(&UnzExtractSingleFromMemory) ExtractSingleFromMemory = nullptr;
    decltype(&UnzExtractSingleToMemory) ExtractSingleToMemory = nullptr;
    decltype(&UnzCopyFile) Copy = nullptr;

    template <class Lookup>
    bool Load(Lookup lookup) {
        Take(Version, lookup("UnzVersion"));
        Take(List, lookup("UnzList"));
        Take(ExtractOne, lookup("UnzExtractOne"));
        Take(ExtractAll, lookup("UnzExtractAll"));
        Take(ExtractSingleFromMemory, lookup("UnzExtractSingleFromMemory"));
        Take(ExtractSingleToMemory, lookup("UnzExtractSingleToMemory"));
        Take(Copy, lookup("UnzCopyFile"));
        if (Version && List && ExtractOne && ExtractAll && ExtractSingleFromMemory &&
            ExtractSingleToMemory && Copy)
            return true;
        *this = UnzFunctions();
        return false;
    }

private:
    template <class Fn, class Address>
    static void Take(Fn& fn, Address address) {
        fn = reinterpret_cast<Fn>(address);
    }
};
#endif
#endif
