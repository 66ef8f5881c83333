SELECT max(EmployeeID) FROM Employee
