#!/usr/bin/env python3
"""Assembles the demo package: the program and its resources at the top with the script, the
readme, the logo and the slides; the two carrier directories with plain files, a ZIP archive
and a file split over both. The first carrier also holds the program's resources under the
names the installed copy looks for (setup.exe beside setup.exe.res), so that it starts there.
assemble.py SOURCEDIR PICTUREDIR OUTDIR PROGRAM RESOURCE..."""
import os
import shutil
import sys
import zipfile

src, pictures, out, program = sys.argv[1:5]
resources = sys.argv[5:]
if os.path.isdir(out):
    shutil.rmtree(out)
disk1, disk2 = os.path.join(out, 'DISK1'), os.path.join(out, 'DISK2')
for d in (disk1, disk2):
    os.makedirs(d)

# The program is copied, not linked: its directory is the setup directory.
shutil.copy(program, os.path.join(out, 'setup'))
for r in resources:
    shutil.copy(r, out)
for name in ('logo.bmp', 'pic1.bmp', 'pic2.bmp', 'pic3.bmp', 'pic4.bmp'):
    shutil.copy(os.path.join(pictures, name), out)
with open(os.path.join(out, 'setup.ini'), 'w') as f:
    f.write('[Source]\r\nPath=S:\\DISK1\r\n')

shutil.copy(os.path.join(src, 'readme.txt'), disk1)
shutil.copy(program, os.path.join(disk1, 'setup_.exe'))
for r in resources:
    name = os.path.basename(r)
    installed = 'setup.exe.res' if name == 'setup.res' else name
    shutil.copy(r, os.path.join(disk1, installed))
with open(os.path.join(disk1, 'demo.txt'), 'w') as f:
    f.write('The demo program.\r\n')
data = bytes((i * 7 + i // 13) % 251 for i in range(30000))
with open(os.path.join(disk1, 'data.bin'), 'wb') as f:
    f.write(data[:20000])
with open(os.path.join(disk2, 'data.2'), 'wb') as f:
    f.write(data[20000:])
with zipfile.ZipFile(os.path.join(disk2, 'docs.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('manual.txt', 'The demo manual.\r\n' * 40)
    z.writestr('faq.txt', 'Questions and answers.\r\n')
with open(os.path.join(disk2, 'extras.txt'), 'w') as f:
    f.write('Extras.\r\n')

sizes = {}
for d in (disk1, disk2):
    for name in os.listdir(d):
        sizes[name] = os.path.getsize(os.path.join(d, name))
with open(os.path.join(src, 'package.scr.in')) as f:
    script = f.read()
for name, size in sizes.items():
    script = script.replace('@%s@' % name, str(size))
with open(os.path.join(out, 'package.scr'), 'w', newline='\r\n') as f:
    f.write(script)
