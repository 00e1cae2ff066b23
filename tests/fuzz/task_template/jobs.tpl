[VARIABLES]
CountVariables=2
1;INPUT;FILE;input
2;Plain;SNGL;

[JOBS]
CountJobs=3
1;1;0;P1;MOMENT;first
2;1;1;P2;MERGE;merge
3;0;0;P3;CLASSMATRIX;

[P1]
D=2.5D0
F=%2
I=4
I2=70000
B=wahr
S=%1
N=text
R4={R}

[P2]
I=%1
BA={B}

[R]
Count=3
1.5
# note
2,5

3
[B]
Count=5
TRUE
0
