"""A GTP engine as a child process, for the scripts that put the same positions to
goboard-gtp and GNU Go."""
import subprocess


class Gtp:
    def __init__(self, argv, quiet=True):
        self.argv = argv
        # The engines' chatter on stderr would drown the differences the scripts print.
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL if quiet else None, text=True)

    def ask(self, command):
        """(ok, text) of one command; text is the answer without its = or ? mark."""
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if line == "":
                raise RuntimeError("%s ended during %r" % (self.argv[0], command))
            line = line.rstrip("\r\n")
            # An answer ends at its first empty line; empty lines before it are stray.
            if line == "":
                if lines:
                    break
                continue
            lines.append(line)
        head = lines[0]
        text = "\n".join([head[1:].strip()] + lines[1:]).strip()
        return head.startswith("="), text

    def must(self, command):
        """The answer of a command that has to succeed."""
        ok, text = self.ask(command)
        if not ok:
            raise RuntimeError("%s refused %r: %s" % (self.argv[0], command, text))
        return text

    def close(self):
        # The engine may already be gone; the quit is a courtesy.
        try:
            self.ask("quit")
        except (RuntimeError, OSError):
            pass
        self.proc.wait(timeout=10)
