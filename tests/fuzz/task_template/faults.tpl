[VARIABLES]
CountVariables=1
1;INPUT;STRING
[JOBS]
CountJobs=2
2;1;0;P;SEARCH  ;x
Version=2
1;;;;import;
[P]
I=x
R4=R
