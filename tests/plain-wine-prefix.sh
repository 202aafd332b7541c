#!/bin/sh
# Makes the Wine prefix PREFIX as Wine makes it, when it is not there yet:
# no font set up for "宋体" or "SimSun", as on a system without the
# Simplified Chinese fonts. Windows that no window manager handles.
set -eu
prefix=$1
[ -f "$prefix/system.reg" ] && exit 0
mkdir -p "$prefix"
export WINEPREFIX="$prefix"
wine wineboot --init >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver --wait || true
[ -f "$prefix/system.reg" ]
