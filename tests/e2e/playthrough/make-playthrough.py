#!/usr/bin/env python3
# Writes tests/e2e/playthrough/playthrough.input anew by playing the demo
# headless: it walks leg by leg, fights the battles that come with confirms
# until the field is back, and checks where the party stands, so that a
# changed demo gets a script that reaches the ending again. Run it after the
# demo changed, then scripts/record-playthrough.sh. Usage:
#   tests/e2e/playthrough/make-playthrough.py [BUILD_DIR]
import json, os, subprocess, sys, tempfile
ROOT=os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BUILD=sys.argv[1] if len(sys.argv)>1 else os.path.join(ROOT,'build')
GAME=os.path.join(BUILD,'demo-game')
BIN=os.path.join(BUILD,'game/app/kivora')
WORK=tempfile.mkdtemp(prefix='playthrough-')
class P:
    def __init__(s, seed=1):
        s.lines=[]; s.t=0; s.seed=seed
    def at(s, t): s.t=t
    def add(s, line): s.lines.append('%d %s'%(s.t,line))
    def key(s, k, gap=300):
        s.add('key '+k); s.t+=gap
    def walk(s, d, n, ms=168, gap=250):
        s.add('down '+d); s.t+=(n-1)*ms+40; s.add('up '+d); s.t+=ms+gap
    def comment(s, c): s.lines.append('# '+c)
    def run(s, extra=2000, show=True):
        until=s.t+extra
        open(WORK+'/in.txt','w').write(('\n'.join(s.lines)+'\n').replace(' CP/',' '+WORK+'/'))
        subprocess.run([BIN,'--headless','--input',WORK+'/in.txt','--until',str(until),'--seed',str(s.seed),'--dump-state',WORK+'/out.json','--screenshot',WORK+'/out.png',GAME],capture_output=True)
        d=json.load(open(WORK+'/out.json'))
        if show:
            print('t=%d map=%s leader=%s riding=%s battle=%s ss=%s gold=%s'%(d['time_ms'],d['map'],(d['leader']['x'],d['leader']['y'],d['leader']['facing'],d['leader']['vehicle']),d['riding'],d['in_battle'],d['screen_state'],d['gold']))
            print(' msgs:', d['messages'][-3:])
            print(' party:', [(m['name'],m['level'],m['hp'],m['max_hp'],m['mp']) for m in d['party']])
            print(' items:', d['items'], 'flags', d['flags'], 'windows', [w.get('texts') for w in d.get('windows',[])][:3])
        return d

DELTA={'Up':(0,-1),'Down':(0,1),'Left':(-1,0),'Right':(1,0)}
def state(p):
    return p.run(extra=1, show=False)
def settle(p, tries=12):
    # A battle (the field erased) is fought with confirms until the field is back.
    for _ in range(tries):
        d=state(p)
        if d['screen_state']!=3 and not d['in_battle']: return d
        for i in range(10): p.key('Enter',500)
    return state(p)
def go(p, d, n, ms=168, tries=5):
    dx,dy=DELTA[d]
    s=settle(p)
    x0,y0=s['leader']['x'],s['leader']['y']
    m0=s['map']
    tx,ty=x0+dx*n,y0+dy*n
    for _ in range(tries):
        rem=abs(tx-x0)+abs(ty-y0)
        if rem<=0: return s
        way=d if (tx-x0)*dx+(ty-y0)*dy>0 else {'Up':'Down','Down':'Up','Left':'Right','Right':'Left'}[d]
        p.walk(way,rem,ms=ms)
        s=settle(p)
        if s['map']!=m0: return s
        moved=(s['leader']['x'],s['leader']['y'])!=(x0,y0)
        x0,y0=s['leader']['x'],s['leader']['y']
        if not moved:
            # A message still waits for its confirm.
            p.key('Enter',1200)
    raise SystemExit('could not walk %s %d: at %s'%(d,n,(x0,y0)))


# The play itself.
p=P(seed=1)
p.comment('The title, a new game, the two pictures of the opening.')
p.at(8000); p.key('Enter',1500); p.key('Enter',100)
p.at(9600); p.key('Enter',72); p.key('Enter')
p.at(11000); p.t+=1500; p.add('dump CP/opening.json'); p.add('screenshot CP/opening.png')
p.comment('The village: the woman asks after her cat; say yes.')
p.walk('Up',3); p.walk('Left',5); p.walk('Up',1)
for i in range(4): p.key('Enter',1200)
p.comment('The pond: the boat to the islet and its chest.')
p.walk('Down',5); p.walk('Left',3); p.walk('Down',1, gap=1500)
p.t+=1500; p.add('dump CP/boat.json'); p.add('screenshot CP/boat.png')
p.walk('Down',2); p.walk('Right',1); p.key('Enter',1500)
p.walk('Up',1); p.key('Enter',1500); p.key('Enter',800)
p.walk('Left',1, gap=1500); p.walk('Up',2); p.key('Enter',1500)
p.comment('Out of the south gate onto the world.')
p.walk('Right',3); p.walk('Down',6); p.walk('Right',4); p.walk('Down',1, gap=2000)
p.comment('The goblin lookout: the first battle.')
go(p,'Right',4); p.walk('Down',1); p.key('Enter',1200); p.key('Enter',3000)
settle(p)
p.t+=1500; p.add('dump CP/first-battle.json'); p.add('screenshot CP/first-battle.png')
p.comment('The wagon by the village: ride it along to the harbour town.')
go(p,'Left',3); p.walk('Down',1); p.key('Enter',2500)
p.t+=1500; p.add('dump CP/wagon.json'); p.add('screenshot CP/wagon.png')
s=go(p,'Right',10, ms=84); p.walk('Up',1, ms=100); p.t+=800; p.key('Enter',2500)
s=settle(p); go(p,'Right',28-s['leader']['x']); p.t+=2500
d=state(p); assert d['map']==2, d['map']
p.comment('The shop: herbs for the journey.')
p.walk('Up',3); p.walk('Right',4); p.walk('Up',1)
p.key('Enter',1500); p.key('Enter',1000); p.key('Enter',1500); p.key('Down',100); p.key('Down',100); p.key('Enter',1500)
p.key('Enter',1000)
p.t+=1500; p.add('dump CP/shop.json'); p.add('screenshot CP/shop.png')
p.comment('The party menu: アレン takes the steel sword from the islet.')
p.key('Escape',1500); p.key('Down',300); p.key('Down',300); p.key('Enter',1000); p.key('Enter',1000)
p.key('Enter',1000); p.key('Enter',8000)
for i in range(3): p.key('Escape',800)
p.comment('ミケ the cat runs home; ソラ joins.')
p.walk('Left',12); p.walk('Down',1); p.walk('Left',1)
for i in range(4): p.key('Enter',1500)
p.walk('Right',4); p.walk('Up',9); p.walk('Right',9)
for i in range(4): p.key('Enter',1500)
p.comment('Out of the south gate; the ship at the harbour beach.')
p.walk('Left',5); p.walk('Down',12, gap=2500)
d=state(p); assert d['map']==3, d['map']
go(p,'Right',3); go(p,'Down',10); p.walk('Down',1, gap=2000)
p.t+=1500; p.add('dump CP/ship.json'); p.add('screenshot CP/ship.png')
go(p,'Down',14, ms=84); go(p,'Right',9, ms=84); p.key('Enter',2500)
s=settle(p)
p.comment('The southern island: the balloon over the mountains onto the snowfield.')
go(p,'Right',43-s['leader']['x']); go(p,'Up',s['leader']['y']-48); p.walk('Right',1); p.key('Enter',2500)
p.t+=1500; p.add('dump CP/balloon.json'); p.add('screenshot CP/balloon.png')
go(p,'Right',4); p.t+=1000; p.key('Enter',2500)
p.comment('The sled across the snow to the cave.')
s=go(p,'Right',51-49); p.walk('Up',1); p.key('Enter',2500)
p.t+=1500; p.add('dump CP/sled.json'); p.add('screenshot CP/sled.png')
go(p,'Right',3, ms=84); p.t+=1000; p.key('Enter',3000)
p.walk('Right',1, gap=2500)
d=settle(p); assert d['map']==10, (d['map'], d['leader'])
p.t+=1500; p.add('dump CP/cave.json'); p.add('screenshot CP/cave.png')
p.comment('The chest in the west room: iron armour.')
go(p,'Up',6); go(p,'Left',5); p.walk('Up',1)
for i in range(2): p.key('Enter',2000)
p.comment('East to the praying stone; bats and goblins on the way.')
go(p,'Down',1); go(p,'Right',10)
def level(): return state(p)['party'][0]['level']
n=0
while level()<2 and n<6:
    go(p,'Left',3); go(p,'Right',3); n+=1
p.t+=1500; p.add('dump CP/level-up.json'); p.add('screenshot CP/level-up.png')
p.comment('アレン has learnt ヒール: he heals ゴロウ from the party menu.')
p.key('Escape',1500); p.key('Down',300); p.key('Enter',1000); p.key('Enter',1000); p.key('Enter',1000)
p.key('Down',300); p.key('Down',300); p.key('Enter',4000)
p.comment('The praying stone heals the party; no record this time.')
go(p,'Up',1); p.walk('Up',1)
p.key('Enter',1500); p.key('Enter',1500); p.key('Down',300); p.key('Enter',1500); p.key('Enter',1500)
p.comment('Down the stairs to the deeper floor.')
go(p,'Down',1); go(p,'Left',5); go(p,'Up',4)
d=settle(p); assert d['map']==11, (d['map'], d['leader'])
p.comment('The chest at the end of the first passage: the ring of protection.')
go(p,'Up',1); go(p,'Right',5); p.walk('Right',1)
for i in range(2): p.key('Enter',2000)
p.comment('The winding way up to the chief.')
go(p,'Left',11); go(p,'Up',2); go(p,'Right',12); go(p,'Up',2); go(p,'Left',12); go(p,'Up',2)
go(p,'Right',7)
p.comment('The praying stone before his room heals the party.')
p.walk('Right',1)
p.key('Enter',1500); p.key('Enter',1500); p.key('Down',300); p.key('Enter',1500); p.key('Enter',1500)
go(p,'Up',2); p.walk('Up',1)
p.comment('The goblins chief: the boss battle, fought by auto battle.')
p.key('Enter',1500); p.key('Enter',3000)
for i in range(4): p.key('Down',150)
p.key('Enter',1000)
settle(p, tries=30)
p.t+=1500; p.add('dump CP/boss.json'); p.add('screenshot CP/boss.png')
p.comment('The way out behind him; the chief left his airship: fly home.')
go(p,'Left',2); go(p,'Up',1)
d=settle(p); assert d['map']==3, (d['map'], d['leader'])
for _ in range(4):
    p.t+=1000; p.walk('Down',1); p.t+=500
    if state(p)['leader']['facing']==2: break
p.key('Enter',2500)
p.t+=1500; p.add('dump CP/airship.json'); p.add('screenshot CP/airship.png')
go(p,'Up',25, ms=84); go(p,'Left',39, ms=84); go(p,'Up',1, ms=84); p.t+=1000; p.key('Enter',4000)
d=settle(p); assert d['map']==1, (d['map'], d['leader'])
p.comment('Home with the star shard: the ending.')
p.t+=1500; p.add('dump CP/home.json'); p.add('screenshot CP/home.png')
for i in range(8): p.key('Enter',1500)

p.lines=[l for l in p.lines]
HEADER = """# The recorded playthrough of the demo: a seeded headless run from the title
# to the ending, with a state dump and a screenshot at each named checkpoint
# ("dump CP/NAME.json"; the test puts CP in a folder of its own) and the
# state at the game's end as the checkpoint "ending". A step on foot, by
# boat or balloon takes 168 ms, on the wagon, ship, sled and airship 84;
# every message is confirmed, every battle fought with confirms (the
# chief's by auto battle). Written by make-playthrough.py;
# scripts/record-playthrough.sh records the expected states anew."""
with open(os.path.join(ROOT,'tests/e2e/playthrough/playthrough.input'),'w') as f:
    f.write(HEADER+'\nseed %d\nuntil %d\n' % (p.seed, p.t+8000) + '\n'.join(p.lines)+'\n')
print('playthrough.input written: %d lines, %d ms' % (len(p.lines), p.t))
