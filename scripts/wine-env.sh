# Sourced by the scripts that run the Windows programs under Wine. Sets up
# the project's own Wine prefix, an X display for the window (an Xvfb of its
# own when DISPLAY is not set, as in CI) and one persistent Wine server, and
# stops what it started when the script exits. Installs Wine, Xvfb and the
# Song-style face when missing.
bash scripts/install-deps.sh wine wine64 xvfb xauth fonts-arphic-uming

export WINEPREFIX="$PWD/build/wine-prefix"
export WINEDEBUG=-all
# No .NET or browser engine in the prefix: nothing to offer to download.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_env_xvfb=
wine_env_stop() {
  wineserver --kill >/dev/null 2>&1 || true
  if [[ -n "$wine_env_xvfb" ]]; then kill "$wine_env_xvfb" 2>/dev/null || true; fi
}
trap wine_env_stop EXIT

if [[ -z "${DISPLAY:-}" ]]; then
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  wine_env_xvfb=$!
  for _ in $(seq 100); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
  [[ -s "$displayfile" ]] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"
  rm -f "$displayfile"
fi

# A prefix made once, before any test runs a program.
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
# One server and one set of Wine's services for the whole run, started here
# with no tie to a test's output: a server that quits when its last program
# ends races with the next program's start, and services started by a test
# would hold that test's output open.
wineserver --persistent >/dev/null 2>&1
wine wineboot >/dev/null 2>&1 || true
# Windows that no window manager handles: Wine draws their frames and waits
# for none to be withdrawn. "宋体" and "SimSun" in the Song-style face, as
# on the Chinese Windows the window was designed for.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
for face in 宋体 SimSun; do
  LC_ALL=C.UTF-8 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "AR PL UMing CN" /f >/dev/null 2>&1
done
