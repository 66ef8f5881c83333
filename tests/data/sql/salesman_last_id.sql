SELECT max(SalesmanID) FROM Salesman
