import es
import cmdlib
import repeat
import popuplib
import playerlib
import keyvalues
import gamethread
import vecmath


class Team:
    def __init__(self, nummer, name):
        self.nummer, self.name = nummer, name
        self.punkte = 0

    # Methods named like events are called by the handlers below.
    def round_end(self, ev):
        if int(ev['winner']) == self.nummer:
            self.punkte += 1

    def player_team(self):
        return self.name


TEAMS = {2: Team(2, 'T'), 3: Team(3, 'CT')}
wiederholung = None

try:
    darstellung = ascii
except NameError:
    darstellung = repr


class Meldungen(object):
    # Registered by hand in load(), so EventScripts calls it.
    @staticmethod
    def player_death(ev):
        es.dbgmsg(1, darstellung(ev['userid']))


def mache_handler(name):
    def player_death(ev):
        es.dbgmsg(0, '%s: %s' % (name, ev['userid']))
    es.addons.registerForEvent(__import__(__name__), 'player_death', player_death)
    return player_death


def load():
    global wiederholung
    cmdlib.registerSayCommand('!teams', zeige_teams, 'Teams zeigen')
    wiederholung = repeat.create('teamkontrolle', ansage)
    wiederholung.start(120, 0)
    mache_handler('tk')
    es.addons.registerForEvent(Meldungen, 'player_death', Meldungen.player_death)
    kv = keyvalues.KeyValues(name='teamkontrolle')
    kv['stand'] = {}


def unload():
    cmdlib.unregisterSayCommand('!teams')
    if wiederholung:
        wiederholung.delete()


def ansage():
    zeilen = ['%s: %d' % (t.name, t.punkte) for t in TEAMS.itervalues()]
    es.msg(' | '.join(zeilen))


def zeige_teams(userid, args):
    menu = popuplib.create('teams_%s' % userid)
    menu.addline('Teamstand')
    for nummer in sorted(TEAMS):
        menu.addline('->%d. %s (%d)' % (nummer - 1, TEAMS[nummer].name, TEAMS[nummer].punkte))
    menu.menuselect = lambda uid, wahl, pid: es.tell(uid, 'Gewaehlt: %s' % wahl)
    menu.send(userid)


def tausche((a, b)):
    return b, a


def round_end(ev):
    for team in TEAMS.values():
        team.round_end(ev)
    if TEAMS[2].punkte - TEAMS[3].punkte > 3:
        schwach, stark = tausche((3, 2))
        for spieler in playerlib.getPlayerList('#t'):
            gamethread.delayed(1, spieler.changeTeam, schwach)


def player_team(ev):
    if ev['disconnect'] == '1':
        return
    # One of vecmath.vector's two call forms: from a vector string.
    ort = vecmath.vector(es.getplayerlocation(ev['userid']))
    es.dbgmsg(2, 'Teamwechsel bei %s' % ort)
    team = TEAMS.get(int(ev['team']))
    if team is not None:
        es.tell(ev['userid'], 'Du bist jetzt %s' % team.player_team())
