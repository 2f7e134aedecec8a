# A Windows cross build puts every program, the test programs included, in bin/ beside the DLLs
# they need and the Qt plugins, so that each runs from there under Wine or on Windows, whichever
# folder it is started from.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(qor_win_bin ${PROJECT_BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${qor_win_bin})
foreach(module Core Gui Widgets Network Test)
  file(COPY ${QOR_WIN_DEPS}/bin/Qt6${module}.dll DESTINATION ${qor_win_bin})
endforeach()
# MinGW's C++ runtime, shared by Qt and the programs.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE qor_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(qor_gcc_dlls ${qor_libstdcxx} DIRECTORY)
file(COPY ${qor_gcc_dlls}/libstdc++-6.dll ${qor_gcc_dlls}/libgcc_s_seh-1.dll
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll DESTINATION ${qor_win_bin})
foreach(plugin platforms/qwindows platforms/qoffscreen platforms/qminimal imageformats/qgif
               imageformats/qjpeg imageformats/qico styles/qwindowsvistastyle
               tls/qschannelbackend tls/qcertonlybackend)
  get_filename_component(folder ${plugin} DIRECTORY)
  file(COPY ${QOR_WIN_DEPS}/plugins/${plugin}.dll DESTINATION ${qor_win_bin}/${folder})
endforeach()
