// The grid's HTML columns with a script show product text templates evaluated for their row.
#pragma once

// Makes every grid evaluate the scripts of its HTML columns as product text templates (once at start-up). A
// template that fails shows the cell's own text instead, and the failure of each template is logged once.
void InstallGridCellTemplates();
