# Libraries installed from Debian (scripts/install-deps).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(LibXml2 REQUIRED)
# HTTP and HTTPS transfers of the update check.
find_package(CURL REQUIRED)
pkg_check_modules(XSLT REQUIRED IMPORTED_TARGET libxslt libexslt)
if(QOR_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QOR_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
# MINPACK's Levenberg-Marquardt minimiser (lmdif) behind LMFit.
pkg_check_modules(CMINPACK REQUIRED IMPORTED_TARGET cminpack)
