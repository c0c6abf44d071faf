// The sanitizers' settings, built into every program of a sanitized build,
// so that a test reads them however it is started (by CTest, through
// gtest_discover_tests, or by hand); ASAN_OPTIONS, LSAN_OPTIONS and
// UBSAN_OPTIONS in the environment still override any of them.

extern "C" {

// intercept_tls_get_addr=0: this compiler's sanitizer misreads the dynamic
// thread-local blocks of this C library, and its leak check then dies at
// exit ("Tracer caught signal 11" on a bogus range) instead of reporting.
// No strict_string_checks: the X keyboard library hands strndup() a bounded
// name that has no terminating NUL, as strndup() allows, and the stricter
// check stops the application on any display but the offscreen one.
const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0";
}

const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Leak reports to ignore: only one-time allocations made inside system
// libraries below the toolkit. Qt's own libraries are never listed, so a
// leaked image or pixmap of ours fails the test run. GLib and libdbus are
// named by their allocating functions only, never as whole libraries: the
// event loop runs our code from inside GLib's and libdbus's dispatch frames,
// and a library-wide entry would hide our leaks.
const char* __lsan_default_suppressions()
{
    return
        // fontconfig keeps its configuration and font caches until the
        // process ends; it never calls back into our code.
        "leak:libfontconfig.so\n"
        // GLib registers its types and interns its quarks once per process.
        "leak:g_type_register_*\n"
        "leak:g_quark_from_*\n"
        // libdbus keeps the session-bus connection for the life of the process.
        "leak:dbus_bus_get*\n"
        "leak:dbus_connection_open*\n"
        // OpenSSL's libcrypto keeps a small state for each thread that
        // hashes a scan (its error queue), freed as the thread ends; a pool
        // thread still there at exit holds it in thread-specific data, which
        // the leak check does not read (intercept_tls_get_addr=0 above).
        // Nothing of ours is allocated through libcrypto.
        "leak:libcrypto.so\n";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

} // extern "C"
