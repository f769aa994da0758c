import zlib, struct, math
N=24
def png(path, px):
    raw=b''.join(b'\0'+b''.join(bytes(px[y][x]) for x in range(N)) for y in range(N))
    def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
    open(path,'wb').write(b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',N,N,8,6,0,0,0))+chunk(b'IDAT',zlib.compress(raw))+chunk(b'IEND',b''))
def canvas(): return [[(0,0,0,0)]*N for _ in range(N)]
def rgb(h): return tuple(int(h[i:i+2],16) for i in (1,3,5))+(255,)
def seg_d(px,py,a,b):
    (x1,y1),(x2,y2)=a,b; dx,dy=x2-x1,y2-y1; L=dx*dx+dy*dy
    t=0 if L==0 else max(0,min(1,((px-x1)*dx+(py-y1)*dy)/L))
    return math.hypot(px-x1-t*dx,py-y1-t*dy)
def draw(img,col,lines=(),width=2,circle=None,poly=None):
    c=rgb(col)
    for y in range(N):
        for x in range(N):
            p=(x+.5,y+.5); hit=False
            for pl in lines:
                if any(seg_d(*p,pl[i],pl[i+1])<=width/2 for i in range(len(pl)-1)): hit=True
            if circle and math.hypot(p[0]-circle[0],p[1]-circle[1])<=circle[2]: hit=True
            if poly:
                ins=False; j=len(poly)-1
                for i in range(len(poly)):
                    xi,yi=poly[i]; xj,yj=poly[j]
                    if (yi>p[1])!=(yj>p[1]) and p[0]<(xj-xi)*(p[1]-yi)/(yj-yi)+xi: ins=not ins
                    j=i
                hit=hit or ins
            if hit: img[y][x]=c
    return img
R='resource/'
png(R+'mainWindow/audiowave.png',draw(canvas(),'#3fa7ff',[[(1,12),(4,6),(7,18),(10,4),(13,20),(16,8),(19,15),(23,12)]]))
img=draw(canvas(),'#d0d0d0',poly=[(3,9),(8,9),(14,4),(14,20),(8,15),(3,15)])
png(R+'mainWindow/lineout.png',draw(img,'#d0d0d0',[[(17,8),(19,12),(17,16)],[(20,5),(23,12),(20,19)]]))
png(R+'spot_clear.PNG',draw(canvas(),'#ff5a4a',[[(5,5),(19,19)],[(19,5),(5,19)]],width=3))
png(R+'wave/rec_off.png',draw(canvas(),'#8a8a8a',circle=(12,12,7)))
png(R+'wave/rec_disable.png',draw(canvas(),'#4a4a4a',circle=(12,12,7)))
png(R+'mainWindow/rec_unpress.png',draw(canvas(),'#c03030',circle=(12,12,7)))
png(R+'fullscreen.png',draw(canvas(),'#d0d0d0',[[(3,9),(3,3),(9,3)],[(15,3),(21,3),(21,9)],[(21,15),(21,21),(15,21)],[(9,21),(3,21),(3,15)]]))
png(R+'mainWindow/left.png',draw(canvas(),'#d0d0d0',poly=[(16,4),(6,12),(16,20)]))
png(R+'mainWindow/right.png',draw(canvas(),'#d0d0d0',poly=[(8,4),(18,12),(8,20)]))
