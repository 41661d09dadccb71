#!/usr/bin/python3
"""Writes the two templates of the DXF export, the halves of one R2000 (AC1015) drawing cut at its
entity section: cadTpF.tp up to and including the line "ENTITIES", cadTpS.tp from the end of that
section to "EOF".

    make_dxf_templates.py HEAD TAIL

Every handle has at most two hex digits, so that none equals a handle the writer gives its records
(decimal from 100, which reads as hex 100 and up); the model space's block record is 1F, the
owner the writer names; $HANDSEED is FFFFFFFF. The head stays within 1418 lines and the tail
within 221, the most the writer copies. The x and y of $EXTMIN, $EXTMAX, $LIMMIN and $LIMMAX are
only placeholders: the writer puts the box of the curves it writes in their place.
"""
import sys
H = {}  # name of each object -> its handle
order = ['vport_t','ltype_t','layer_t','style_t','view_t','ucs_t','appid_t','dimstyle_t','br_t',
         'root','groups','layouts','mlstyles','plotstyles','placeholder',
         'vp_active','lt_byblock','lt_bylayer','lt_cont','layer0','standard','acad','ds_standard',
         'ms_br','ps_br','ms_block','ms_end','ps_block','ps_end','ml_standard','lay_model','lay_layout1']
for i,n in enumerate(order): H[n]=format(i+0x10,'X')
H['ms_br']='1F'
# The object that 1F would have gone to takes 3F instead.
for n in order:
    if n!='ms_br' and H[n]=='1F': H[n]='3F'
assert len(set(H.values()))==len(H)
out=[]
def t(code,value): out.append('%3d' % code); out.append(str(value))
def table(name,handle,count,records):
    t(0,'TABLE');t(2,name);t(5,H[handle]);t(330,0);t(100,'AcDbSymbolTable');t(70,count)
    records()
    t(0,'ENDTAB')
def rec(kind,handle,owner,sub):
    t(0,kind);t(5,H[handle]);t(330,H[owner]);t(100,'AcDbSymbolTableRecord');t(100,sub)
# HEADER
t(0,'SECTION');t(2,'HEADER')
t(9,'$ACADVER');t(1,'AC1015')
t(9,'$DWGCODEPAGE');t(3,'ANSI_1252')
t(9,'$INSBASE');t(10,'0.0');t(20,'0.0');t(30,'0.0')
t(9,'$EXTMIN');t(10,'0.0');t(20,'0.0');t(30,'0.0')
t(9,'$EXTMAX');t(10,'1000.0');t(20,'1000.0');t(30,'0.0')
t(9,'$LIMMIN');t(10,'0.0');t(20,'0.0')
t(9,'$LIMMAX');t(10,'1000.0');t(20,'1000.0')
t(9,'$CLAYER');t(8,'0')
t(9,'$INSUNITS');t(70,4)
t(9,'$MEASUREMENT');t(70,1)
t(9,'$HANDSEED');t(5,'FFFFFFFF')
t(0,'ENDSEC')
t(0,'SECTION');t(2,'CLASSES');t(0,'ENDSEC')
t(0,'SECTION');t(2,'TABLES')
def vports():
    rec('VPORT','vp_active','vport_t','AcDbViewportTableRecord')
    t(2,'*Active');t(70,0)
    for c,v in [(10,'0.0'),(20,'0.0'),(11,'1.0'),(21,'1.0'),(12,'500.0'),(22,'500.0'),(13,'0.0'),(23,'0.0'),
                (14,'10.0'),(24,'10.0'),(15,'10.0'),(25,'10.0'),(16,'0.0'),(26,'0.0'),(36,'1.0'),(17,'0.0'),
                (27,'0.0'),(37,'0.0'),(40,'1000.0'),(41,'1.34'),(42,'50.0'),(43,'0.0'),(44,'0.0'),(50,'0.0'),
                (51,'0.0'),(71,0),(72,1000),(73,1),(74,3),(75,0),(76,0),(77,0),(78,0)]: t(c,v)
table('VPORT','vport_t',1,vports)
def ltypes():
    for h,name,desc in [('lt_byblock','ByBlock',''),('lt_bylayer','ByLayer',''),('lt_cont','Continuous','Solid line')]:
        rec('LTYPE',h,'ltype_t','AcDbLinetypeTableRecord');t(2,name);t(70,0);t(3,desc);t(72,65);t(73,0);t(40,'0.0')
table('LTYPE','ltype_t',3,ltypes)
def layers():
    rec('LAYER','layer0','layer_t','AcDbLayerTableRecord');t(2,'0');t(70,0);t(62,7);t(6,'Continuous');t(370,-3)
table('LAYER','layer_t',1,layers)
def styles():
    rec('STYLE','standard','style_t','AcDbTextStyleTableRecord');t(2,'Standard');t(70,0);t(40,'0.0');t(41,'1.0');t(50,'0.0');t(71,0);t(42,'2.5');t(3,'txt');t(4,'')
table('STYLE','style_t',1,styles)
table('VIEW','view_t',0,lambda:None)
table('UCS','ucs_t',0,lambda:None)
def appids():
    rec('APPID','acad','appid_t','AcDbRegAppTableRecord');t(2,'ACAD');t(70,0)
table('APPID','appid_t',1,appids)
def dimstyles():
    t(0,'DIMSTYLE');t(105,H['ds_standard']);t(330,H['dimstyle_t']);t(100,'AcDbSymbolTableRecord');t(100,'AcDbDimStyleTableRecord');t(2,'Standard');t(70,0)
t(0,'TABLE');t(2,'DIMSTYLE');t(5,H['dimstyle_t']);t(330,0);t(100,'AcDbSymbolTable');t(70,1);t(100,'AcDbDimStyleTable');t(71,0)
dimstyles();t(0,'ENDTAB')
def brs():
    rec('BLOCK_RECORD','ms_br','br_t','AcDbBlockTableRecord');t(2,'*Model_Space');t(340,H['lay_model'])
    rec('BLOCK_RECORD','ps_br','br_t','AcDbBlockTableRecord');t(2,'*Paper_Space');t(340,H['lay_layout1'])
table('BLOCK_RECORD','br_t',2,brs)
t(0,'ENDSEC')
t(0,'SECTION');t(2,'BLOCKS')
for blk,end,br,name,ps in [('ms_block','ms_end','ms_br','*Model_Space',False),('ps_block','ps_end','ps_br','*Paper_Space',True)]:
    t(0,'BLOCK');t(5,H[blk]);t(330,H[br]);t(100,'AcDbEntity')
    if ps: t(67,1)
    t(8,'0');t(100,'AcDbBlockBegin');t(2,name);t(70,0);t(10,'0.0');t(20,'0.0');t(30,'0.0');t(3,name);t(1,'')
    t(0,'ENDBLK');t(5,H[end]);t(330,H[br]);t(100,'AcDbEntity')
    if ps: t(67,1)
    t(8,'0');t(100,'AcDbBlockEnd')
t(0,'ENDSEC')
t(0,'SECTION');t(2,'ENTITIES')
head=out; out=[]
t(0,'ENDSEC')
t(0,'SECTION');t(2,'OBJECTS')
def dictionary(h,owner,entries,hard=False):
    t(0,'DICTIONARY');t(5,H[h]);t(330,owner);t(100,'AcDbDictionary')
    if hard: t(280,0)
    t(281,1)
    for k,v in entries: t(3,k);t(350,H[v])
dictionary('root',0,[('ACAD_GROUP','groups'),('ACAD_LAYOUT','layouts'),('ACAD_MLINESTYLE','mlstyles')])
dictionary('groups',H['root'],[])
dictionary('layouts',H['root'],[('Model','lay_model'),('Layout1','lay_layout1')])
dictionary('mlstyles',H['root'],[('Standard','ml_standard')])
t(0,'MLINESTYLE');t(5,H['ml_standard']);t(330,H['mlstyles']);t(100,'AcDbMlineStyle');t(2,'Standard');t(70,0);t(3,'');t(62,256);t(51,'90.0');t(52,'90.0');t(71,2);t(49,'0.5');t(62,256);t(6,'BYLAYER');t(49,'-0.5');t(62,256);t(6,'BYLAYER')
def layout(h,br,name,tab):
    t(0,'LAYOUT');t(5,H[h]);t(330,H['layouts']);t(100,'AcDbPlotSettings');t(1,'');t(4,'A3');t(6,'')
    for c,v in [(40,'7.5'),(41,'20.0'),(42,'7.5'),(43,'20.0'),(44,'420.0'),(45,'297.0')]: t(c,v)
    t(70,1024 if tab==0 else 688);t(72,1);t(73,0);t(74,5)
    t(100,'AcDbLayout');t(1,name);t(70,1);t(71,tab);t(10,'0.0');t(20,'0.0');t(11,'420.0');t(21,'297.0');t(76,0);t(330,H[br])
layout('lay_model','ms_br','Model',0)
layout('lay_layout1','ps_br','Layout1',1)
t(0,'ENDSEC')
t(0,'EOF')
tail=out
assert len(head) <= 1418 and len(tail) <= 221, (len(head), len(tail))
open(sys.argv[1],'w').write('\n'.join(head)+'\n')
open(sys.argv[2],'w').write('\n'.join(tail)+'\n')
