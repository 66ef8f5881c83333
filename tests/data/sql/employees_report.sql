SELECT E.* FROM Employee E
ORDER BY EmployeeName
