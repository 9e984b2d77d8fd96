import es
import playerlib

def load():
	es.regsaycmd("!hp", "hpcheck/cmd_hp", "HP zeigen")

def unload():
	es.unregsaycmd("!hp")

def cmd_hp():
	userid = es.getcmduserid()
	player = playerlib.getPlayer(userid)
	es.tell(userid, "HP: %s" % player.getHealth())

def player_hurt(ev):
	if int(ev["dmg_health"]) > 50:
		es.msg("#green", "%s hat viel Schaden" % ev["es_username"])

def round_end(ev):
	for userid in es.getUseridList():
		es.server.queuecmd("es_xsetinfo letzter %s" % ev["winner"])
