"""desktop.py — the Python half of tests/tools/desktop.sh, for the benchmarks that drive
the real desktop program on a virtual X server: the server on a display it picks itself
(-displayfd), a fresh user's home, the program and its window, the mouse and keys in game
coordinates (the centre of the game pixel at the window's zoom), and the cleanup.

    with Desktop(program, zoom=1) as desktop:
        desktop.start(KT_LATENCYLOG=log)
        desktop.click_at(256, 150)
"""
import os
import shutil
import subprocess
import tempfile
import time


class Desktop:
    def __init__(self, program, zoom=2):
        self.program = program
        self.zoom = zoom
        self.work = tempfile.mkdtemp()
        home = os.path.join(self.work, "home")
        self.env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        SDL_AUDIODRIVER="dummy")
        for name in ("KT_CAPTURE", "KT_AUTOCLICK", "KT_AUDIOLOG", "KT_TAP", "KT_LATENCYLOG"):
            self.env.pop(name, None)
        self.data = os.path.join(self.env["XDG_DATA_HOME"], "Kiv Tesmarok")
        os.makedirs(self.data)
        self.xvfb = self.process = None
        self.window = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                      "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                                     pass_fds=[write_fd], stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as displayfd:
            display = displayfd.readline().strip()  # written once the server listens
        if not display:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        return self

    def __exit__(self, *_):
        for process in (self.process, self.xvfb):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, **env):
        """Starts the program with the variables added, and waits for its window."""
        self.env.update(env)
        self.process = subprocess.Popen([self.program], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        # Generous: a first start on a new machine builds caches. Asked again and again, as
        # --sync gives up when a window it looks at goes away meanwhile.
        if not await_condition(60, self.find_window):
            raise RuntimeError("the program showed no window within 60 s")

    def find_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kiv Tesmarok$"],
                               env=self.env, capture_output=True, text=True)
        self.window = (found.stdout.split() or [None])[0]
        return self.window is not None

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True, env=self.env)

    def point_to(self, h, v):
        z = self.zoom
        self.xdotool("mousemove", "--window", self.window, h * z + z // 2, v * z + z // 2)

    def click_at(self, h, v):
        self.point_to(h, v)
        self.xdotool("click", "1")

    def key(self, name):
        self.xdotool("key", "--clearmodifiers", name)

    def cpu_seconds(self):
        """The processor time the program has used (user + system, all threads)."""
        fields = open(f"/proc/{self.process.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def await_condition(seconds, condition, pause=0.05):
    """Calls the condition until it holds; False when the deadline passes first."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(pause)
    return True
