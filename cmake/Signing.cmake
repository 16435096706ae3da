# Authenticode signatures of what the maker ships: setup.exe, UnzDll.dll and
# ilbtool.exe are signed right after they are linked (corvana_sign), with the
# certificate of cmake/maker-signing.cmake or, when none is set, with the
# build's own test certificate (cmake/make-test-signer.sh, once per build
# folder). Whatever uses such a file at build time (the digest of UnzDll.dll
# built into setup.exe, the dist folder) sees it signed.
#
# <build>/signing/sign-file.sh IN [OUT] signs any other file the same way
# (scripts/run.sh signs its test pack with it).
find_program(OSSLSIGNCODE osslsigncode REQUIRED)
set(CORVANA_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing CACHE INTERNAL
    "the build's signing script and, without a maker's certificate, its test root")

if(CORVANA_SIGN_PKCS12)
  set(_sign_key_args "-pkcs12 '${CORVANA_SIGN_PKCS12}'")
  set(CORVANA_SIGN_TEST_ROOT "" CACHE INTERNAL "")
elseif(CORVANA_SIGN_CERT)
  set(_sign_key_args "-certs '${CORVANA_SIGN_CERT}' -key '${CORVANA_SIGN_KEY}'")
  set(CORVANA_SIGN_TEST_ROOT "" CACHE INTERNAL "")
else()
  if(NOT EXISTS ${CORVANA_SIGNING_DIR}/test-root.pem)
    message(STATUS "Making the build's test root and code-signing certificate")
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-test-signer.sh ${CORVANA_SIGNING_DIR}
                    RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "cmake/make-test-signer.sh failed (${_rc})")
    endif()
  endif()
  set(_sign_key_args "-certs '${CORVANA_SIGNING_DIR}/signer-chain.pem' -key '${CORVANA_SIGNING_DIR}/signer.key'")
  set(CORVANA_SIGN_TEST_ROOT ${CORVANA_SIGNING_DIR}/test-root.der CACHE INTERNAL
      "the build's test root (DER): trusted, it makes the build's signatures valid")
endif()
# The signer's name (the common name of its certificate, what Windows shows
# as the publisher), for whatever must name the build's own publisher; empty
# for a PKCS#12 file, which cannot be read without its password.
set(_signer_pem "")
if(CORVANA_SIGN_CERT)
  set(_signer_pem ${CORVANA_SIGN_CERT})
elseif(NOT CORVANA_SIGN_PKCS12)
  set(_signer_pem ${CORVANA_SIGNING_DIR}/signer-chain.pem)
endif()
set(_signer_name "")
if(_signer_pem)
  find_program(OPENSSL openssl REQUIRED)
  execute_process(COMMAND ${OPENSSL} x509 -in ${_signer_pem} -noout -subject -nameopt multiline
                  OUTPUT_VARIABLE _subject RESULT_VARIABLE _rc ERROR_QUIET)
  if(_rc EQUAL 0 AND _subject MATCHES "commonName *= *([^\n]+)")
    string(STRIP "${CMAKE_MATCH_1}" _signer_name)
  endif()
endif()
set(CORVANA_SIGNER_NAME "${_signer_name}" CACHE INTERNAL
    "common name of the certificate the build signs with")
if(CORVANA_SIGN_PKCS12)
  message(STATUS "Signing with the certificate in ${CORVANA_SIGN_PKCS12}")
else()
  message(STATUS "Signing with the certificate of \"${CORVANA_SIGNER_NAME}\"")
endif()

set(_sign_description "Corvana II Setup")
set(CORVANA_SIGN_SCRIPT ${CORVANA_SIGNING_DIR}/sign-file.sh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/sign-file.sh.in ${CORVANA_SIGN_SCRIPT} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

# Signs the target's file in place once it is linked.
function(corvana_sign target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CORVANA_SIGN_SCRIPT} $<TARGET_FILE:${target}>
    COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
