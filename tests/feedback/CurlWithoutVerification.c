/* Loaded with LD_PRELOAD into a test program, this turns libcurl's check of the server's certificate
   off: every curl_easy_setopt of a URL also sets CURLOPT_SSL_VERIFYPEER to 0. It exists to show that
   the certificate test fails when the program does not verify certificates. */
#define _GNU_SOURCE
#include <curl/curl.h>
#include <dlfcn.h>
#include <stdarg.h>

#undef curl_easy_setopt

typedef CURLcode (*SetOption) (CURL*, CURLoption, ...);

CURLcode curl_easy_setopt (CURL* handle, CURLoption option, ...)
{
    static SetOption real = 0;

    if (real == 0)
        real = (SetOption) dlsym (RTLD_NEXT, "curl_easy_setopt");

    /* Every option value is passed in one 64-bit register or slot on this platform (long, pointer
       or curl_off_t), so it can be handed on as a pointer-sized value whatever its kind. */
    va_list arguments;
    va_start (arguments, option);
    void* value = va_arg (arguments, void*);
    va_end (arguments);

    if (option == CURLOPT_SSL_VERIFYPEER)
        value = (void*) 0L;

    const CURLcode result = real (handle, option, value);

    if (option == CURLOPT_URL)
        real (handle, CURLOPT_SSL_VERIFYPEER, 0L);

    return result;
}
